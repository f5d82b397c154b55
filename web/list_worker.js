// The page's worker, whose script the page carries (page.js), lists the
// files so that the page is never held up by a run. The page reads each file
// and hands over its bytes; every message gets one answer:
//
//   { names }              the names as the program shows them: answered
//                          { shownNames }
//   { bytes, name }        the bytes of a file (an ArrayBuffer, handed over)
//                          and its name: answered { listing, diagnostics,
//                          status, index }, the listing (a Blob) and the
//                          diagnostics (a Uint8Array, whose buffer is handed
//                          over, not copied), the exit status and, when
//                          there is a listing, its index (listing_index.js),
//                          whose blockStarts is handed over too
//
// or { failure, message }, where `failure` says what failed, one of
// listerFailure (lister_failures.js).

import { listerFailure } from './lister_failures.js';
import { freshCfgshow, listHeld, partGatherer, shownNames } from './list_file.js';
import { indexer } from './listing_index.js';

// Gathers a listing into a Blob, which the page keeps, shows and downloads,
// a part of 16 MiB at a time (partGatherer), and indexes each part as it
// comes: a part is filled again once in the Blob, so that the listing is
// held once, as the Blob, and no task of the page copies it.
function blobGatherer() {
    const index = indexer();
    /** @type {Blob[]} */
    const parts = [];
    const gatherer = partGatherer((part) => {
        index.scan(part);
        parts.push(new Blob([part]));
        return false;
    });
    return {
        take: gatherer.take,
        joined() {
            gatherer.end();
            index.end();
            const listing = new Blob(parts, { type: 'application/octet-stream' });
            return { listing, index: listing.size > 0 ? index.whole() : undefined };
        },
    };
}

/** @param {any} error */
const messageOf = (error) => String(error?.message ?? error);

// Thrown out of a run, through the module, once the worker is being ended,
// so that it returns to its event loop, where the browser ends it.
class Ending extends Error {}

// Chromium lets a worker that is busy in one long call, as a run is, go on
// for 2 s after terminate(), holding its memory, but fails at once a
// synchronous request that the worker waits on, and ends the worker once it
// is back in its event loop. So as it runs a file, the worker reads a small
// blob of its own, at most every 50 ms, and a reading that fails ends the
// run. Where the first reading fails, the engine does not let the worker
// read its blobs (WebKit, from disk), and it ends a busy worker at once
// without this. That first reading is taken as the worker starts, before it
// is asked anything: taken once a run has begun, a Stop just before it
// would make it fail, and the worker would then run the file to its end.
const pointOfEnding = (() => {
    const url = URL.createObjectURL(new Blob(['.'], { type: 'text/plain' }));
    const read = () => {
        try {
            const request = new XMLHttpRequest();
            request.open('GET', url, false);
            request.send();
            return true;
        } catch {
            return false;
        }
    };
    if (!read()) {
        return () => {};
    }
    let readAt = performance.now();
    return () => {
        const now = performance.now();
        if (now - readAt >= 50) {
            readAt = now;
            if (!read()) {
                throw new Ending('the worker is being ended');
            }
        }
    };
})();

/**
 * @param {{ names?: string[], bytes?: ArrayBuffer, name?: string }} asked
 * @returns {Promise<{ answer: object, buffers: ArrayBufferLike[] }>}
 */
async function answerTo({ names, bytes, name }) {
    // Every message gets an instance of its own, whose memory goes once it is
    // answered: WebAssembly memory never shrinks, and a large file would
    // otherwise keep it grown beside the listings the page holds.
    let cfgshow;
    try {
        cfgshow = await freshCfgshow();
    } catch (error) {
        return { answer: { failure: listerFailure.module, message: messageOf(error) }, buffers: [] };
    }
    try {
        if (names !== undefined) {
            return { answer: { shownNames: shownNames(cfgshow, names) }, buffers: [] };
        }
        const held = new Uint8Array(/** @type {ArrayBuffer} */ (bytes));
        const { listing, diagnostics, status } = listHeld(cfgshow, held, name ?? '', blobGatherer(), {
            givenUp: true,
            between: pointOfEnding,
        });
        const buffers = [diagnostics.buffer];
        if (listing.index !== undefined) {
            buffers.push(listing.index.blockStarts.buffer);
        }
        return { answer: { listing: listing.listing, index: listing.index, diagnostics, status }, buffers };
    } catch (error) {
        if (error instanceof Ending) {
            throw error;
        }
        return { answer: { failure: listerFailure.lister, message: messageOf(error) }, buffers: [] };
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
        if (error instanceof Ending) {
            return;
        }
        reply = { answer: { failure: listerFailure.lister, message: messageOf(error) }, buffers: [] };
    }
    const { answer, buffers } = reply;
    try {
        scope.postMessage(answer, buffers);
    } catch (error) {
        try {
            scope.postMessage({ failure: listerFailure.answer, message: messageOf(error) });
        } catch (failure) {
            // An error reported so reaches the page as the worker's error
            // event, where a rejected promise would reach nobody.
            reportError(failure);
        }
    }
};
