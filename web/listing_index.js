// The index by which a listing's view finds its lines, made in the page's
// worker for a listing it has just made, or by the view's model a slice at a
// time (listing_model.js). It touches no DOM.
//
//   indexListing(bytes) -> { lineCount, longestLine, longestStart, blockStarts }
//
// `bytes` is the listing (a Uint8Array); blockStarts (a Uint32Array, the
// one part worth transferring from a worker) holds the offset of every
// linesPerBlock-th line; longestLine is in bytes, its newline included, and
// longestStart is the offset of the first line of that length.

/** Lines are found, laid out and decoded in blocks of this many. */
export const linesPerBlock = 64;
const newline = 10;

/**
 * @typedef {object} ListingIndex
 * @property {number} lineCount
 * @property {number} longestLine
 * @property {number} longestStart
 * @property {Uint32Array} blockStarts
 */

/**
 * Goes through a listing of `length` bytes from its start, given a slice at
 * a time, each the bytes that follow the last; whole() gives the index once
 * `done`. A listing whose length is not known is done once end() says so.
 * @param {number} [length]
 */
export function indexer(length = Infinity) {
    let blockStarts = new Uint32Array(1024);
    let blocks = 1; // blockStarts[0] = 0, the first line's start
    let lineCount = 0;
    let lineStart = 0;
    let longestLine = 0;
    let longestStart = 0;
    let scanned = 0;
    const state = {
        done: length === 0,
        // Lines known so far, all complete but perhaps the last.
        lines: () => lineCount,
        blockStarts: () => blockStarts,
        // Blocks whose start is known.
        blocks: () => blocks,
        longestLine: () => longestLine,
        longestStart: () => longestStart,
        /**
         * Scans the next bytes of the listing.
         * @param {Uint8Array} slice
         */
        scan(slice) {
            for (let within = 0; within < slice.length; within += 1) {
                if (slice[within] === newline) {
                    const at = scanned + within;
                    lineCount += 1;
                    if (at + 1 - lineStart > longestLine) {
                        longestLine = at + 1 - lineStart;
                        longestStart = lineStart;
                    }
                    lineStart = at + 1;
                    if (lineCount % linesPerBlock === 0 && lineStart < length) {
                        if (blocks === blockStarts.length) {
                            const grown = new Uint32Array(blocks * 2);
                            grown.set(blockStarts);
                            blockStarts = grown;
                        }
                        blockStarts[blocks] = lineStart;
                        blocks += 1;
                    }
                }
            }
            scanned += slice.length;
            if (scanned === length) {
                state.end();
            }
        },
        // The listing ends where it is scanned to.
        end() {
            if (state.done) {
                return;
            }
            length = scanned;
            // No block begins at its end.
            if (blocks > 1 && blockStarts[blocks - 1] === length) {
                blocks -= 1;
            }
            // A last line without a newline is a line too.
            if (lineStart < length) {
                lineCount += 1;
                if (length - lineStart > longestLine) {
                    longestLine = length - lineStart;
                    longestStart = lineStart;
                }
            }
            state.done = true;
        },
        /** @returns {ListingIndex} */
        whole: () => ({ lineCount, longestLine, longestStart, blockStarts: blockStarts.slice(0, blocks) }),
    };
    return state;
}

/**
 * @param {Uint8Array} bytes
 * @returns {ListingIndex}
 */
export function indexListing(bytes) {
    const scan = indexer(bytes.length);
    scan.scan(bytes);
    return scan.whole();
}
