// The positions of a listing and the lines a view has laid out of it:
// where a position stands in their text, the position a point of the page's
// selection stands for, and the word or line about a position. It reads
// the blocks the view lays out and lays out nothing itself.
//
//   createPoints(model, shownBlocks) -> { rowText, positionInRow, pointOf,
//       positionOfPoint, around }
//
// `shownBlocks` is the view's map of the blocks laid out, by number, each
// with its lines' offsets and ends, its rows of bytes laid out, its text
// nodes and where each line's text begins in them (view_blocks.js).

import { shownText } from './code_pages.js';
import { linesPerBlock } from './listing_index.js';
import { cutFrom } from './listing_model.js';

// The characters of a word, as a double click selects one.
const wordCharacter = /[\p{L}\p{N}_]/u;

/**
 * @param {ReturnType<typeof import('./listing_model.js').createListingModel>} model
 * @param {Map<number, any>} shownBlocks
 */
export function createPoints(model, shownBlocks) {
    const lineCount = () => model.lineCount();

    // The number of code units that the bytes of a line laid out show as up
    // to `at`; and the last offset in it where a character begins, up to
    // which its bytes show as at most `units` code units.
    const unitsBetween = ({ from, bytes }, at) => shownText(bytes.subarray(0, at - from), model.state.codePage).length;
    const onCharacter = (row, at) => Math.min(row.to, cutFrom(row.bytes, row.from, at, model.state.codePage));
    function byteAtUnits(row, units) {
        let low = row.from;
        let high = row.to;
        while (low < high) {
            const middle = Math.ceil((low + high) / 2);
            if (unitsBetween(row, onCharacter(row, middle)) <= units) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return onCharacter(row, low);
    }

    // Where the text of a row laid out begins, and how long it is.
    function rowText(shown, row) {
        const node = shown.nodes[row];
        const begins = shown.texts[row];
        const length =
            shown.whole !== undefined ? shown.texts[row + 1] - begins - 1 : /** @type {Text} */ (node).length - 1;
        return { node, begins, length };
    }

    // The position in the listing `units` code units into the text of a row
    // laid out, at most its end: the line's own end where the row ends it.
    function positionInRow(shown, row, units) {
        const laidOut = shown.rows[row];
        const { length } = rowText(shown, row);
        const byte = units >= length && laidOut.to === shown.ends[row] ? laidOut.to : byteAtUnits(laidOut, units);
        return { line: Number(shown.element.dataset.line) + row, at: byte - shown.lines[row], byte };
    }

    /**
     * The point of the page's selection in the view that stands for a
     * position; `exact` unless the position is not laid out and the point is
     * the nearest edge of what is.
     * @param {import('./listing_model.js').Position} position
     */
    function pointOf({ line, byte }) {
        const ordered = [...shownBlocks.keys()].filter((block) => shownBlocks.get(block).texts).sort((a, b) => a - b);
        if (ordered.length === 0) {
            return undefined;
        }
        const startOf = (block) => ({ node: shownBlocks.get(block).nodes[0], offset: 0, exact: false });
        const endOf = (block) => {
            const shown = shownBlocks.get(block);
            const node = shown.nodes[shown.nodes.length - 1];
            return { node, offset: node.length, exact: false };
        };
        const block = Math.floor(line / linesPerBlock);
        if (block < ordered[0]) {
            return startOf(ordered[0]);
        }
        const shown = shownBlocks.get(block);
        if (shown?.texts === undefined || line >= lineCount()) {
            // Not laid out: the start of the next laid out, or the end.
            const next = ordered.find((other) => other > block);
            return next !== undefined && line < lineCount() ? startOf(next) : endOf(ordered[ordered.length - 1]);
        }
        const row = line % linesPerBlock;
        const { node, begins, length } = rowText(shown, row);
        const laidOut = shown.rows[row];
        const units = byte <= laidOut.from ? 0 : unitsBetween(laidOut, Math.min(byte, laidOut.to));
        return { node, offset: begins + Math.min(units, length), exact: byte >= laidOut.from && byte <= laidOut.to };
    }

    // The position in the listing that a point of the page's selection
    // stands for, where it is in the lines laid out in the code page shown;
    // a point between nodes is taken at the start of the node after it.
    /**
     * @param {Node | null} node
     * @param {number} offset
     * @returns {import('./listing_model.js').Position | undefined}
     */
    function positionOfPoint(node, offset) {
        while (node !== null && node.nodeType !== Node.TEXT_NODE && node.childNodes.length > 0) {
            const { childNodes } = node;
            if (offset < childNodes.length) {
                node = childNodes[offset];
                offset = 0;
            } else {
                node = childNodes[childNodes.length - 1];
                offset = node.nodeType === Node.TEXT_NODE ? /** @type {Text} */ (node).length : node.childNodes.length;
            }
        }
        if (node?.nodeType !== Node.TEXT_NODE) {
            return undefined;
        }
        for (const shown of shownBlocks.values()) {
            if (shown.texts === undefined || shown.codePage !== model.state.codePage || !shown.element.contains(node)) {
                continue;
            }
            // The row whose text holds the point: in a block of whole lines
            // the last that begins at or before it.
            let row = -1;
            for (let at = 0; at < shown.nodes.length; at += 1) {
                if (shown.nodes[at] === node && shown.texts[at] <= offset) {
                    row = at;
                }
            }
            if (row < 0) {
                return undefined;
            }
            const units = offset - shown.texts[row];
            if (units > rowText(shown, row).length) {
                // Past the newline of a line laid out in a box of its own:
                // where the next line begins.
                const line = Number(shown.element.dataset.line) + row + 1;
                return { line, at: 0, byte: shown.lines[row + 1] };
            }
            return positionInRow(shown, row, units);
        }
        return undefined;
    }

    // The word, or the line, about a position: its start and end.
    async function around(position, what) {
        if (position.line >= lineCount()) {
            return [position, position];
        }
        if (what === 'line') {
            return [await model.position(position.line, 0), await model.position(position.line + 1, 0)];
        }
        const shown = shownBlocks.get(Math.floor(position.line / linesPerBlock));
        if (shown?.texts === undefined) {
            return [position, position];
        }
        const row = position.line % linesPerBlock;
        const laidOut = shown.rows[row];
        const { node, begins, length } = rowText(shown, row);
        const text = /** @type {Text} */ (node).data.slice(begins, begins + length);
        const units = position.byte <= laidOut.from ? 0 : unitsBetween(laidOut, Math.min(position.byte, laidOut.to));
        if (text.length === 0) {
            return [position, position];
        }
        // The run of characters of the kind of the one at the position (the
        // last, past the line's end): letters and digits, spaces, or others.
        const kind = (character) =>
            character === undefined ? undefined : wordCharacter.test(character) ? 1 : /\s/.test(character) ? 2 : 3;
        const under = Math.min(units, text.length - 1);
        const wanted = kind(text[under]);
        let start = under;
        let end = under + 1;
        while (kind(text[start - 1]) === wanted) {
            start -= 1;
        }
        while (kind(text[end]) === wanted) {
            end += 1;
        }
        const at = (unit) => {
            const byte = byteAtUnits(laidOut, unit);
            return { line: position.line, at: byte - shown.lines[row], byte };
        };
        return [at(start), at(end)];
    }

    return { rowText, positionInRow, pointOf, positionOfPoint, around };
}
