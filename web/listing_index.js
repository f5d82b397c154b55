// The index by which a listing's view finds its lines, made in the page's
// worker for a listing it has just made, or by the view itself a slice at a
// time (listing_view.js). It touches no DOM.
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
 * Goes through the listing from its start, a slice at a time; whole() gives
 * the index once `done`.
 * @param {Uint8Array} bytes
 */
export function indexer(bytes) {
    let blockStarts = new Uint32Array(1024);
    let blocks = 1; // blockStarts[0] = 0, the first line's start
    let lineCount = 0;
    let lineStart = 0;
    let longestLine = 0;
    let longestStart = 0;
    let scanned = 0;
    const state = {
        done: bytes.length === 0,
        // Lines known so far, all complete but perhaps the last.
        lines: () => lineCount,
        blockStarts: () => blockStarts,
        // Blocks whose start is known.
        blocks: () => blocks,
        longestLine: () => longestLine,
        longestStart: () => longestStart,
        /**
         * Scans up to `budget` more bytes.
         * @param {number} budget
         */
        scan(budget) {
            const end = Math.min(bytes.length, scanned + budget);
            for (let at = scanned; at < end; at += 1) {
                if (bytes[at] === newline) {
                    lineCount += 1;
                    if (at + 1 - lineStart > longestLine) {
                        longestLine = at + 1 - lineStart;
                        longestStart = lineStart;
                    }
                    lineStart = at + 1;
                    if (lineCount % linesPerBlock === 0 && lineStart < bytes.length) {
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
            scanned = end;
            if (scanned === bytes.length && !state.done) {
                // A last line without a newline is a line too.
                if (lineStart < bytes.length) {
                    lineCount += 1;
                    if (bytes.length - lineStart > longestLine) {
                        longestLine = bytes.length - lineStart;
                        longestStart = lineStart;
                    }
                }
                state.done = true;
            }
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
    const scan = indexer(bytes);
    scan.scan(bytes.length);
    return scan.whole();
}
