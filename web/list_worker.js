// The page's worker, whose script the page carries (page.js), lists the
// files so that the page is never held up by a run. The page reads each file
// and hands over its bytes; every message gets one answer:
//
//   { names }              the names as the program shows them: answered
//                          { shownNames }
//   { bytes, name }        the bytes of a file (an ArrayBuffer, handed over)
//                          and its name: answered { listing, diagnostics,
//                          status, index }, the listing and the diagnostics
//                          (Uint8Arrays, whose buffers are handed over, not
//                          copied), the exit status and, when there is a
//                          listing, its index (listing_index.js), whose
//                          blockStarts is handed over too
//
// or { failure, message }, where `failure` says what failed: 'module', the
// lister could not be loaded; 'lister', it failed on the file; 'answer', the
// answer could not be sent.

import { freshCfgshow, listHeld, shownNames } from './list_file.js';
import { indexListing } from './listing_index.js';

/** @param {any} error */
const messageOf = (error) => String(error?.message ?? error);

/**
 * @param {{ names?: string[], bytes?: ArrayBuffer, name?: string }} asked
 * @returns {Promise<{ answer: object, buffers: ArrayBufferLike[] }>}
 */
async function answerTo({ names, bytes, name }) {
    let cfgshow;
    try {
        cfgshow = await freshCfgshow();
    } catch (error) {
        return { answer: { failure: 'module', message: messageOf(error) }, buffers: [] };
    }
    try {
        if (names !== undefined) {
            return { answer: { shownNames: shownNames(cfgshow, names) }, buffers: [] };
        }
        let held = new Uint8Array(/** @type {ArrayBuffer} */ (bytes));
        const listed = listHeld(cfgshow, held, name ?? '');
        // The instance and the file's bytes go before the index is made.
        cfgshow = undefined;
        held = new Uint8Array(0);
        const index = listed.listing.length > 0 ? indexListing(listed.listing) : undefined;
        const buffers = [listed.listing.buffer, listed.diagnostics.buffer];
        if (index !== undefined) {
            buffers.push(index.blockStarts.buffer);
        }
        return { answer: { ...listed, index }, buffers };
    } catch (error) {
        return { answer: { failure: 'lister', message: messageOf(error) }, buffers: [] };
    }
}

// The worker's own scope, which the page's types do not know.
const scope = /** @type {{ onmessage: ((event: MessageEvent) => void) | null,
    postMessage(message: unknown, transfer?: Transferable[]): void }} */ (/** @type {unknown} */ (self));

scope.onmessage = async ({ data }) => {
    let reply;
    try {
        reply = await answerTo(data);
    } catch (error) {
        reply = { answer: { failure: 'lister', message: messageOf(error) }, buffers: [] };
    }
    const { answer, buffers } = reply;
    try {
        scope.postMessage(answer, buffers);
    } catch (error) {
        try {
            scope.postMessage({ failure: 'answer', message: messageOf(error) });
        } catch (failure) {
            // An error reported so reaches the page as the worker's error
            // event, where a rejected promise would reach nobody.
            reportError(failure);
        }
    }
};
