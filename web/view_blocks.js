// One block of a listing's lines as a view lays it out: its bytes read for
// the columns wanted, its text put in its element, and the slices of its
// long lines placed.
//
//   readBlock(model, block, [from, to]) -> Promise<{ lines, ends, rows, whole }>
//   fillBlock(shown, codePage), placeRows(shown, place)
//
// `shown` is a block laid out, as the view keeps it (view_layout.js):
// { element, lines: the offsets of its lines and of its end, ends: where
// each line ends before its newline, rows: each line's bytes laid out
// { from, to, bytes, left: its columns before them }, range: the columns of
// what they were read for, codePage, whole: the block's bytes if laid out
// whole, nodes and texts: the text node of each line and where its text
// begins in it, scales: how much wider each slice is than its columns }.

import { shownText } from './code_pages.js';
import { cutFrom } from './listing_model.js';

// A listing no line of which is wider than this many columns is laid out in
// whole lines; a wider one in slices of its lines' bytes, of about this many
// columns each (a power of two bytes, the fewer the more columns a byte of
// the line shows as), from the whole slices that cover a screen's width on
// either side of what is shown: what a browser lays out again as the code
// page changes stays small.
export const wholeColumns = 4096;
const sliceOfLine = 1024;

/**
 * Reads what a block lays out of its lines: the whole block, or of each
 * line the bytes that show as the columns [from, to), and where that part
 * begins in columns.
 * @param {ReturnType<typeof import('./listing_model.js').createListingModel>} model
 * @param {number} block
 * @param {[number, number]} range
 */
export async function readBlock(model, block, [from, to]) {
    const first = model.lines.blockStarts()[block];
    const end = /** @type {number} */ (model.blockEnd(block));
    const codePageRead = model.state.codePage;
    if (to === Infinity) {
        const bytes = await model.read(first, end);
        const found = await model.blockLines(block, bytes);
        const rows = found.ends.map((lineEnd, row) => ({
            from: found.starts[row],
            to: lineEnd,
            bytes: bytes.subarray(found.starts[row] - first, lineEnd - first),
            left: 0,
        }));
        return { lines: found.starts, ends: found.ends, rows, whole: bytes };
    }
    const found = await model.blockLines(block);
    const rows = await Promise.all(
        found.ends.map(async (lineEnd, row) => {
            const start = found.starts[row];
            if (lineEnd - start <= wholeColumns / 4) {
                // A short line is laid out whole wherever the view is.
                const bytes = await model.read(start, lineEnd);
                return { from: start, to: lineEnd, bytes, left: 0 };
            }
            // The line's own columns a byte take its slice to the columns
            // wanted, whole slices of a power of two bytes.
            const { line: columns } = await model.columnsBefore(start, lineEnd, start);
            const own = lineEnd > start ? columns / (lineEnd - start) : 1;
            const slice = 2 ** Math.max(6, Math.round(Math.log2(sliceOfLine / own)));
            const begin = Math.min(lineEnd, start + Math.max(0, Math.floor(from / own / slice) * slice));
            const stop = Math.min(lineEnd, start + Math.ceil(to / own / slice) * slice);
            // A character cut at either end is taken whole, from the
            // bytes read about it.
            const base = Math.max(start, begin - 3);
            const bytes = await model.read(base, Math.min(lineEnd, stop + 3));
            const rowFrom = Math.min(lineEnd, cutFrom(bytes, base, begin, codePageRead));
            const rowTo = Math.min(lineEnd, cutFrom(bytes, base, stop, codePageRead));
            const { before } = await model.columnsBefore(start, lineEnd, rowFrom);
            return {
                from: rowFrom,
                to: rowTo,
                bytes: bytes.subarray(rowFrom - base, rowTo - base),
                left: before,
            };
        }),
    );
    return { lines: found.starts, ends: found.ends, rows, whole: undefined };
}

/**
 * The text of a block, of the bytes of its lines read: one text for a block
 * of whole lines, a box for each line of one of slices, placed by its own
 * columns.
 * @param {any} shown
 * @param {string} codePage
 */
export function fillBlock(shown, codePage) {
    const count = shown.lines.length - 1;
    const texts = new Array(count + 1);
    const nodes = new Array(count);
    if (shown.whole !== undefined) {
        const text = shownText(shown.whole, codePage);
        let at = 0;
        for (let row = 0; row < count; row += 1) {
            texts[row] = at;
            const end = text.indexOf('\n', at);
            at = end < 0 ? text.length : end + 1;
        }
        // A last line without a newline ends as if it had one.
        texts[count] = text.endsWith('\n') ? text.length : text.length + 1;
        shown.element.textContent = text;
        nodes.fill(shown.element.firstChild);
    } else {
        const boxes = shown.rows.map((row, at) => {
            const box = document.createElement('div');
            box.textContent = `${shownText(row.bytes, codePage)}\n`;
            nodes[at] = box.firstChild;
            texts[at] = 0;
            return box;
        });
        shown.element.replaceChildren(...boxes);
    }
    shown.texts = texts;
    shown.nodes = nodes;
    shown.scales = undefined;
}

/**
 * Places each slice of a block of slices by its own line's columns. Not
 * every character is as wide as the font's (an escape's brackets, a
 * character from another font): a slice as wide as it should be is placed
 * at its columns, and any other so that the point as far across the view as
 * the view is across the listing shows what it should, which puts the
 * lines' starts at the start and their ends at the end. Each slice goes from
 * the columns the block was read for, so that none is placed millions of
 * pixels away.
 * @param {any} shown
 * @param {{ advance: number, leftPadding: number, across: import('./view_geometry.js').Axis, width: number }} place
 *     the width of a character, the columns' start, where the view is sideways and how wide it is
 */
export function placeRows(shown, { advance, leftPadding, across, width }) {
    if (shown.whole !== undefined) {
        return;
    }
    const boxes = /** @type {HTMLElement[]} */ ([...shown.element.children]);
    shown.scales ??= boxes.map((box, at) => {
        const text = /** @type {Text} */ (shown.nodes[at]);
        const expected = (text.length - 1) * advance;
        const boxWidth = box.getBoundingClientRect().width;
        return expected > 0 && boxWidth > 0 ? boxWidth / expected : 1;
    });
    const fraction = across.last() === 0 ? 0 : across.offset / across.last();
    const point = across.offset + fraction * width - leftPadding;
    boxes.forEach((box, at) => {
        const begins = shown.rows[at].left * advance;
        const left = begins + (point - begins) * (1 - shown.scales[at]);
        box.style.left = `${left - shown.range[0] * advance}px`;
    });
}
