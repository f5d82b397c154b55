// Finding a text in a whole listing as a code page shows it, a slice of its
// bytes at a time, so that no more than a slice of it is ever held as text.
// The page's search worker (search_worker.js) runs it; node's tests too.
//
//   createListingSearch(read, total, { query, codePage, matchCase }, sliceBytes)
//       -> { sliceAt(start, skipBefore), slices() }
//
// `read(from, to)` gives bytes [from, to) of the listing of `total` bytes.
// A match is a pair of byte offsets [from, to) in the listing:
//   - it lies within one line, as the query holds no newline (a query that
//     does matches nothing);
//   - it begins and ends where what a byte or a character shows begins and
//     ends: "81" alone is not found in the ⟨81⟩ that stands for a byte, the
//     whole "⟨81⟩" is, so that the bytes of a match show as exactly its text;
//   - matches do not overlap: the search goes on after the end of each;
//   - without `matchCase`, the text and the query are compared in their
//     folded case (foldCase).
// A slice is whole lines, or a part of a line longer than a slice; such a
// part is read on for as many bytes as a match may take, so that a match
// over its end is found whole, and counted in the slice it begins in.

import { pieceEnd, shownBoundary, shownText } from './code_pages.js';

const newline = 10;

// The bytes the search reads and shows at a time.
export const searchSliceBytes = 1 << 20;

/**
 * A text in the case that a search which ignores case compares: each
 * character's lower case, taken alone and the same in every locale. Every
 * character keeps its length so, but İ (U+0130), whose lower case is i and a
 * combining dot, and which folds to i alone here; and Greek capital sigma,
 * whose lower case depends on what follows it: Σ, σ and the final ς all fold
 * to σ.
 * @param {string} text
 */
export const foldCase = (text) =>
    text.replace(/[\u0130\u03a3\u03c2]/g, (character) => (character === '\u0130' ? 'i' : '\u03c3')).toLowerCase();

/** @param {Uint8Array} bytes */
function asciiOnly(bytes) {
    for (let at = 0; at < bytes.length; at += 1) {
        if (bytes[at] >= 0x80) {
            return false;
        }
    }
    return true;
}

/**
 * @param {(from: number, to: number) => Promise<Uint8Array>} read
 * @param {number} total
 * @param {{ query: string, codePage: string, matchCase: boolean }} options
 * @param {number} [sliceBytes]
 */
export function createListingSearch(read, total, { query, codePage, matchCase }, sliceBytes = searchSliceBytes) {
    const needle = matchCase ? query : foldCase(query);
    // A code unit of what is shown stands for three bytes at most (a
    // character of three bytes that shows as itself); with room for the
    // cuts made where characters begin.
    const reach = 3 * needle.length + 8;
    const searchable = needle !== '' && !needle.includes('\n');

    /**
     * The slice that begins at byte `start` (where a line, or a character of
     * a long line, begins): where it ends, and the matches that begin in it
     * at or after byte `skipBefore` (where the last match before it ended),
     * as [from, to, from, to, ...].
     * @param {number} start
     * @param {number} skipBefore
     * @returns {Promise<{ end: number, matches: number[] }>}
     */
    async function sliceAt(start, skipBefore) {
        const readEnd = Math.min(total, start + sliceBytes + reach);
        const bytes = await read(start, readEnd);
        let own = bytes.length;
        let shownEnd = bytes.length;
        if (start + sliceBytes < total) {
            const lastNewline = bytes.lastIndexOf(newline, sliceBytes - 1);
            if (lastNewline >= 0) {
                own = shownEnd = lastNewline + 1;
            } else {
                own = pieceEnd(bytes, sliceBytes, codePage);
                shownEnd = readEnd === total ? bytes.length : pieceEnd(bytes, bytes.length - 4, codePage);
            }
        }
        /** @type {number[]} */
        const matches = [];
        if (!searchable) {
            return { end: start + own, matches };
        }
        const shownBytes = bytes.subarray(0, shownEnd);
        const shown = shownText(shownBytes, codePage);
        const text = matchCase ? shown : foldCase(shown);
        // Where each code unit shows a byte of its own, a match's units are
        // its bytes.
        const unitPerByte = shown.length === shownEnd && (codePage !== 'utf-8' || asciiOnly(shownBytes));
        let place = { unit: 0, byte: 0 };
        for (let found = text.indexOf(needle); found >= 0;) {
            let from = found;
            let to = found + needle.length;
            let whole = true;
            if (!unitPerByte) {
                place = shownBoundary(shown, codePage, place.unit, place.byte, found);
                const after = shownBoundary(shown, codePage, place.unit, place.byte, to);
                whole = place.unit === found && after.unit === to;
                from = place.byte;
                to = after.byte;
            }
            if (whole && from >= own) {
                break;
            }
            if (!whole || start + from < skipBefore) {
                found = text.indexOf(needle, found + 1);
                continue;
            }
            matches.push(start + from, start + to);
            if (!unitPerByte) {
                place = { unit: found + needle.length, byte: to };
            }
            found = text.indexOf(needle, found + needle.length);
        }
        return { end: start + own, matches };
    }

    /**
     * Every slice of the listing in order, each with where it begins and
     * what it skips, so that sliceAt(start, skipBefore) finds its matches
     * again.
     * @returns {AsyncGenerator<{ start: number, skipBefore: number, end: number, matches: number[] }>}
     */
    async function* slices() {
        let skipBefore = 0;
        for (let start = 0; start < total;) {
            const slice = await sliceAt(start, skipBefore);
            yield { start, skipBefore, ...slice };
            if (slice.matches.length > 0) {
                skipBefore = slice.matches[slice.matches.length - 1];
            }
            start = slice.end;
        }
    }

    return { sliceAt, slices };
}
