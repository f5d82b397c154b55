// The page's worker, whose script the page carries (page.js), lists the
// files so that the page is never held up by a run. For each message
// { file } it reads as much of the file as the program would hold and lists
// it with list_file.js; it answers
//
//   { listing, diagnostics, status, index }   the file was listed: the
//       listing and the diagnostics (Uint8Arrays, whose buffers are handed
//       over, not copied), the exit status and, when there is a listing,
//       the listing view's line index (listing_index.js), whose blockStarts
//       is handed over too
//   { failure, reason, message }   it was not: `failure` says why
//       ('unreadable': the file could not be read, `reason` names the error;
//       'module': the lister could not be loaded; 'lister': it failed on
//       the file)

import { freshCfgshow, inputLimit, listHeld } from './list_file.js';
import { indexListing } from './listing_index.js';

async function listed(file) {
    let held;
    try {
        held = new Uint8Array(await file.slice(0, inputLimit).arrayBuffer());
    } catch (error) {
        return { failure: 'unreadable', reason: error?.name, message: String(error?.message ?? error) };
    }
    let cfgshow;
    try {
        cfgshow = await freshCfgshow();
    } catch (error) {
        return { failure: 'module', message: String(error?.message ?? error) };
    }
    let result;
    try {
        result = listHeld(cfgshow, held, file.name);
    } catch (error) {
        return { failure: 'lister', message: String(error?.message ?? error) };
    }
    // The instance and the file's bytes go before the index is made.
    cfgshow = undefined;
    held = undefined;
    if (result.listing.length > 0) {
        result.index = indexListing(result.listing);
    }
    return result;
}

// The worker's own scope, which the page's types do not know.
const scope = /** @type {{ onmessage: ((event: MessageEvent) => void) | null,
    postMessage(message: unknown, transfer: Transferable[]): void }} */ (/** @type {unknown} */ (self));

scope.onmessage = async ({ data: { file } }) => {
    const result = await listed(file);
    // A failure has no buffers.
    const buffers = [result.listing, result.diagnostics, result.index?.blockStarts];
    scope.postMessage(
        result,
        buffers.filter((part) => part !== undefined).map((part) => part.buffer),
    );
};
