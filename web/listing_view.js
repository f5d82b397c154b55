// The view of one listing on the page.
//
//   createListingView(listing, { label, codePage, index })
//       -> { element, setCodePage(codePage), destroy() }
//
// `listing` is a Blob, or the bytes themselves (a Uint8Array), kept as they
// are in the view's model (listing_model.js), which reads from it only what
// is laid out or copied, as it is needed, so that the page holds a listing
// once, as the Blob its download links to. `label` names the view for
// screen readers; `codePage` is an id of codePages (code_pages.js).
// `index` is the listing's index (indexListing of listing_index.js);
// without it the model indexes the listing itself, a slice at a time.
// `element` is put on the page by the caller; destroy() lets go of
// everything the view holds. The element's data-lines is the number of
// lines known, its data-state 'indexing' until they all are, then 'shown',
// and its data-advance and data-line-height the width of a character and
// the height of a line as last measured, in pixels.
//
// No element grows with the listing: the view lays out only the blocks of
// lines near what is shown, and of their lines only the part near it, over
// a spacer of the listing's size, or of the largest size allowed, whose
// scroll range then maps proportionally onto the listing (view_geometry.js).
// Then only the scroll bar goes by the mapping: the wheel and the keys move
// the view by lines and pages themselves, and any other scroll by its own
// distance, where the mapping would skip lines or columns. The blocks stand
// in one box placed near what is shown, each below the one before it, so
// that no rounding of coordinates millions of pixels down moves one against
// another; of a block of slices of its lines, each slice is placed by the
// columns of its own line before it.
//
// The blocks stand in the listing's order, so that find and screen readers
// go through them in that order. The selection is the model's, positions in
// the listing that stand for the same bytes in every code page: the view
// sets it from the mouse and the keys itself, takes one the browser makes
// in the lines laid out (touch and its handles, caret browsing) from its
// points, draws it as the page's selection on the blocks laid out whenever
// they change, and copy puts its whole text on the clipboard (view_copy.js).
// Positions and the points of the lines laid out map to each other in
// view_points.js, and the page's selection follows the model's in
// view_page_selection.js. A view farther than a screen from the screen lays
// out nothing at all (view_registry.js).

import { shownText } from './code_pages.js';
import { linesPerBlock } from './listing_index.js';
import { createListingModel, cutFrom } from './listing_model.js';
import { createCopier } from './view_copy.js';
import { axis, makeProbe, measure } from './view_geometry.js';
import { createPageSelection } from './view_page_selection.js';
import { createPoints } from './view_points.js';
import { addView, checkNearScreen, removeView } from './view_registry.js';

// A listing no line of which is wider than this many columns is laid out in
// whole lines; a wider one in slices of its lines' bytes, of about this many
// columns each (a power of two bytes, the fewer the more columns a byte of
// the line shows as), from the whole slices that cover a screen's width on
// either side of what is shown: what a browser lays out again as the code
// page changes stays small.
const wholeColumns = 4096;
const sliceOfLine = 1024;

// The measures last taken, by which a view not yet awake takes its height.
/** @type {import('./view_geometry.js').Measures | undefined} */
let lastMeasured;

/**
 * @param {Blob | Uint8Array} listing
 * @param {{ label: string, codePage: string, index?: import('./listing_index.js').ListingIndex }} options
 */
export function createListingView(listing, { label, codePage, index }) {
    const model = createListingModel(listing, { codePage, index });
    const element = document.createElement('div');
    element.className = 'listing';
    element.tabIndex = 0;
    element.setAttribute('role', 'region');
    element.setAttribute('aria-label', label);
    const spacer = document.createElement('div');
    spacer.className = 'listing-lines';
    // The box the blocks laid out stand in, placed where the first of them
    // goes.
    const origin = document.createElement('div');
    origin.className = 'listing-blocks';
    spacer.append(origin);
    const { probe, lines: probeLines } = makeProbe();

    const { copy, unreadable, remove: removeNote } = createCopier(element, model);

    // Measured once the element is on the page.
    let lineHeight = 0;
    let advance = 0;
    let padding = 0;
    let leftPadding = 0;
    let sidePadding = 0;
    // The widest line in the code page shown, in columns and bytes, as last
    // known, and as many columns a byte of it: the bytes of each line laid
    // out sideways go by its own columns a byte.
    let widest = 0;
    let perByte = 1;
    let widestKnown;

    const lineCount = () => model.lineCount();
    const blockCount = () => Math.ceil(lineCount() / linesPerBlock);
    const down = axis(
        () => lineCount() * lineHeight + 2 * padding,
        () => element.clientHeight,
    );
    const across = axis(
        () => widest * advance + sidePadding,
        () => element.clientWidth,
    );

    // The blocks laid out, by number, each { element, lines: the offsets of
    // its lines and of its end, ends: where each line ends before its
    // newline, rows: each line's bytes laid out { from, to, bytes, left: its
    // columns before them }, range: the columns of what they were read for,
    // codePage, whole: the block's bytes if laid out whole, nodes and texts:
    // the text node of each line and where its text begins in it }; the
    // blocks being read, each by what it is read for; the columns of each
    // line to lay out [firstColumn, lastColumn); and the first block laid
    // out, at the origin's top.
    /** @type {Map<number, any>} */
    const shownBlocks = new Map();
    /** @type {Map<number, any>} */
    const reading = new Map();
    const { rowText, positionInRow, pointOf, positionOfPoint, around } = createPoints(model, shownBlocks);
    // The page's selection, drawn from the model's and taken from the
    // browser's.
    const {
        draw: drawSelection,
        changed: selectionChanged,
        release: releaseSelection,
    } = createPageSelection(model, {
        pointOf,
        positionOfPoint,
    });
    let firstColumn = 0;
    let lastColumn = Infinity;
    let originBlock = 0;

    // How far beyond the screen lines are laid out, above and below.
    const margin = () => Math.max(element.clientHeight, 400);

    function takeMeasures() {
        const measures = measure({ element, spacer, probe, lines: probeLines });
        ({ lineHeight, advance, padding, leftPadding, sidePadding } = measures);
        lastMeasured = measures;
        element.dataset.advance = String(advance);
        element.dataset.lineHeight = String(lineHeight);
    }

    // The widest line is read once for each code page, and again when
    // indexing finds a longer line; until it is first known nothing is laid
    // out, and the width last known stays meanwhile. Whether it is known.
    function findWidest() {
        if (model.lines.longestLine() === 0) {
            return true;
        }
        const wanted = `${model.lines.longestStart()} ${model.lines.longestLine()} ${model.state.codePage}`;
        if (widestKnown !== wanted) {
            model.widest().then(({ columns, bytes }) => {
                const now = `${model.lines.longestStart()} ${model.lines.longestLine()} ${model.state.codePage}`;
                if (now !== wanted || widestKnown === wanted) {
                    return;
                }
                // As the width changes with the code page or a longer line, a
                // view at the lines' end stays at their end, and any other
                // keeps the byte shown at its start there.
                const atEnd = across.offset > 0 && across.offset >= across.last() - 1;
                const byteShown = Math.max(0, across.offset - leftPadding) / advance / perByte;
                widest = columns;
                perByte = bytes > 0 ? columns / bytes : 1;
                widestKnown = wanted;
                if (across.offset > 0) {
                    moveTo(down.offset, atEnd ? Infinity : leftPadding + byteShown * perByte * advance);
                } else {
                    render();
                }
            }, unreadable);
        }
        return widestKnown !== undefined;
    }

    // Reads what a block lays out of its lines: the whole block, or of each
    // line the bytes that show as the columns [from, to), and where that
    // part begins in columns.
    async function readBlock(block, [from, to]) {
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

    // The text of a block, of the bytes of its lines read: one text for a
    // block of whole lines, a box for each line of one of slices, placed
    // by its own columns.
    function fill(shown) {
        const count = shown.lines.length - 1;
        const texts = new Array(count + 1);
        const nodes = new Array(count);
        const codePageShown = model.state.codePage;
        if (shown.whole !== undefined) {
            const text = shownText(shown.whole, codePageShown);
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
                box.textContent = `${shownText(row.bytes, codePageShown)}\n`;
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

    // Places each slice of a block of slices by its own line's columns. Not
    // every character is as wide as the font's (an escape's brackets, a
    // character from another font): a slice as wide as it should be is
    // placed at its columns, and any other so that the point as far across
    // the view as the view is across the listing shows what it should, which
    // puts the lines' starts at the start and their ends at the end. Each
    // slice goes from the columns the block was read for, so that none is
    // placed millions of pixels away.
    function placeRows(shown) {
        if (shown.whole !== undefined) {
            return;
        }
        const boxes = /** @type {HTMLElement[]} */ ([...shown.element.children]);
        shown.scales ??= boxes.map((box, at) => {
            const text = /** @type {Text} */ (shown.nodes[at]);
            const expected = (text.length - 1) * advance;
            const width = box.getBoundingClientRect().width;
            return expected > 0 && width > 0 ? width / expected : 1;
        });
        const fraction = across.last() === 0 ? 0 : across.offset / across.last();
        const point = across.offset + fraction * element.clientWidth - leftPadding;
        boxes.forEach((box, at) => {
            const begins = shown.rows[at].left * advance;
            const left = begins + (point - begins) * (1 - shown.scales[at]);
            box.style.left = `${left - shown.range[0] * advance}px`;
        });
    }
    // Reads a block for the columns of its lines wanted now, unless it is
    // read for them already, and lays it out once read, if it is still
    // wanted then; a block laid out stays as it is until then.
    function request(block) {
        const range = /** @type {[number, number]} */ ([firstColumn, lastColumn]);
        const codePageNow = model.state.codePage;
        const shown = shownBlocks.get(block);
        const same = (other) =>
            other !== undefined &&
            other.codePage === codePageNow &&
            other.range[0] === range[0] &&
            other.range[1] === range[1];
        if (same(shown)) {
            reading.delete(block);
            return;
        }
        if (same(reading.get(block))) {
            return;
        }
        const token = { range, codePage: codePageNow };
        reading.set(block, token);
        readBlock(block, range).then((got) => {
            if (reading.get(block) !== token) {
                return;
            }
            reading.delete(block);
            let laidOut = shownBlocks.get(block);
            if (laidOut === undefined) {
                laidOut = { element: document.createElement('div') };
                laidOut.element.className = 'block';
                laidOut.element.dataset.line = String(block * linesPerBlock);
                // Before the first block after it, so that the blocks stand
                // in the listing's order.
                let next = null;
                let nextBlock = Infinity;
                for (const [other, placed] of shownBlocks) {
                    if (other > block && other < nextBlock) {
                        next = placed.element;
                        nextBlock = other;
                    }
                }
                origin.insertBefore(laidOut.element, next);
                shownBlocks.set(block, laidOut);
            }
            Object.assign(laidOut, got, token);
            fill(laidOut);
            render(true);
        }, unreadable);
    }

    // The columns of each line to lay out for what is shown.
    function columnsWanted() {
        if (widest <= wholeColumns) {
            return [0, Infinity];
        }
        const screen = Math.max(element.clientWidth / advance, 256);
        const from = (across.offset - leftPadding) / advance - screen;
        const to = (across.offset - leftPadding + element.clientWidth) / advance + screen;
        // In steps of a screen, so that a small move reads nothing again.
        const step = 2 * screen;
        return [Math.max(0, Math.floor(from / step) * step), Math.ceil(to / step) * step];
    }

    // The spacer is as large as the listing, or as the largest allowed.
    function size() {
        spacer.style.height = `${down.spacer()}px`;
        spacer.style.minWidth = `${across.spacer()}px`;
    }

    const blockHeight = () => linesPerBlock * lineHeight;
    // Lays out the blocks from a screen above what is shown to a screen
    // below it, and only those, in the columns of their lines near what is
    // shown, as they are read; `changed` if a block was laid out since.
    function render(changed = false) {
        if (lineHeight === 0 || !awake || !element.isConnected || !findWidest()) {
            return;
        }
        size();
        const screen = margin();
        const first = Math.max(0, Math.floor((down.offset - padding - screen) / blockHeight()));
        const last = Math.min(
            blockCount() - 1,
            Math.floor((down.offset - padding + element.clientHeight + screen) / blockHeight()),
        );
        [firstColumn, lastColumn] = columnsWanted();
        for (const [block, shown] of shownBlocks) {
            if (block < first || block > last) {
                shown.element.remove();
                shownBlocks.delete(block);
                changed = true;
            }
        }
        for (const block of reading.keys()) {
            if (block < first || block > last) {
                reading.delete(block);
            }
        }
        // The origin stands where the first block wanted goes, near what is
        // shown, and each block a block's height below the one before it;
        // sideways, where the columns wanted begin.
        originBlock = first;
        origin.style.top = `${down.anchor - down.offset + padding + first * blockHeight()}px`;
        origin.style.left = `${across.anchor - across.offset + leftPadding + firstColumn * advance}px`;
        for (let block = first; block <= last; block += 1) {
            if (model.blockEnd(block) === undefined) {
                // Not all of its lines are known yet.
                break;
            }
            request(block);
            const shown = shownBlocks.get(block);
            if (shown !== undefined) {
                shown.element.style.top = `${(block - first) * blockHeight()}px`;
                shown.element.style.left = `${(shown.range[0] - firstColumn) * advance}px`;
                placeRows(shown);
            }
        }
        if (changed) {
            drawSelection();
        }
    }

    // Shows the listing from `top` and `left`, in pixels of the whole
    // listing; the scroll position follows.
    function moveTo(top, left = across.offset) {
        size();
        down.offset = Math.min(Math.max(0, top), down.last());
        across.offset = Math.min(Math.max(0, left), across.last());
        element.scrollTop = down.scrollFor(down.offset);
        element.scrollLeft = across.scrollFor(across.offset);
        down.own = down.anchor = element.scrollTop;
        across.own = across.anchor = element.scrollLeft;
        render();
    }

    // A scroll of the scroll bar, or one past what is laid out, goes where
    // the mapping places it, which puts the ends at the ends. Any other
    // (touch, the browser's find) moves through the listing by its own
    // distance, and once it ends the scroll position is put back where the
    // mapping has it.
    let onScrollBar = false;
    const contentBox = () => {
        const box = element.getBoundingClientRect();
        const left = box.left + element.clientLeft;
        const top = box.top + element.clientTop;
        return { left, top, right: left + element.clientWidth, bottom: top + element.clientHeight };
    };
    element.addEventListener('pointerdown', (event) => {
        const box = contentBox();
        onScrollBar = event.pointerType !== 'touch' && (event.clientX >= box.right || event.clientY >= box.bottom);
        if (onScrollBar) {
            addEventListener('pointerup', () => (onScrollBar = false), { once: true });
        }
    });
    /**
     * @param {import('./view_geometry.js').Axis} along
     * @param {number} scroll the scroll position along it now
     * @param {number} far a move farther than this goes by the mapping, give
     *     or take the pixel to which an engine rounds a scroll position (a
     *     screen's width from a fraction of a pixel goes a little further in
     *     Firefox)
     */
    function scrolled(along, scroll, far) {
        if (scroll !== along.own) {
            const moved = scroll - along.own;
            along.own = scroll;
            along.anchor = scroll;
            if (onScrollBar || Math.abs(moved) > far + 1) {
                along.offset = Math.min(Math.max(0, along.offsetFor(along.anchor)), along.last());
            } else {
                along.offset = Math.min(Math.max(0, along.offset + moved), along.last());
            }
        }
    }
    element.addEventListener('scroll', () => {
        scrolled(down, element.scrollTop, margin());
        scrolled(across, element.scrollLeft, element.clientWidth);
        render();
    });
    // A scroll position the scroll listener has not taken yet is a newer
    // scroll's (WebKitGTK may end one scroll after the next has begun), which
    // its own scrollend settles: put back now, it would undo that scroll.
    element.addEventListener('scrollend', () => {
        if (
            !onScrollBar &&
            element.scrollTop === down.own &&
            element.scrollLeft === across.own &&
            (Math.abs(element.scrollTop - down.scrollFor(down.offset)) >= 1 ||
                Math.abs(element.scrollLeft - across.scrollFor(across.offset)) >= 1)
        ) {
            moveTo(down.offset);
        }
    });

    model.subscribe((changed) => {
        if (changed.lines) {
            showIndexed();
        }
        if (changed.selection) {
            drawSelection();
        }
    });

    // The position in the listing under a point of the view, (x, y) in the
    // page's coordinates: one outside what is shown is taken at its edge,
    // above the lines is the listing's start, below them its end, left or
    // right of a line its start or end.
    /** @returns {Promise<import('./listing_model.js').Position>} */
    async function positionAt(x, y) {
        const box = contentBox();
        const atY = Math.min(Math.max(y, box.top), box.bottom - 1);
        const atX = Math.min(Math.max(x, box.left), box.right - 1);
        const originTop = origin.getBoundingClientRect().top;
        const line = originBlock * linesPerBlock + Math.floor((atY - originTop) / lineHeight);
        if (line < 0) {
            return { line: 0, at: 0, byte: 0 };
        }
        if (line >= lineCount()) {
            return model.end();
        }
        const shown = shownBlocks.get(Math.floor(line / linesPerBlock));
        if (shown?.texts === undefined || shown.codePage !== model.state.codePage) {
            // Not laid out yet: as far along the line as the columns go.
            const column = (across.offset + atX - box.left - leftPadding) / advance;
            return model.position(line, column / perByte);
        }
        const row = line % linesPerBlock;
        const { node, begins, length } = rowText(shown, row);
        const range = document.createRange();
        range.setStart(node, begins);
        range.setEnd(node, begins + length);
        const edges = range.getBoundingClientRect();
        let units;
        if (length === 0 || atX <= edges.left) {
            units = 0;
        } else if (atX >= edges.right) {
            units = length;
        } else {
            const middle = originTop + (line - originBlock * linesPerBlock + 0.5) * lineHeight;
            const caret = caretAt(atX, middle);
            units =
                caret?.node === node
                    ? Math.min(Math.max(0, caret.offset - begins), length)
                    : Math.round((atX - edges.left) / advance);
        }
        return positionInRow(shown, row, units);
    }
    function caretAt(x, y) {
        if (typeof document.caretPositionFromPoint === 'function') {
            const caret = document.caretPositionFromPoint(x, y);
            return caret && { node: caret.offsetNode, offset: caret.offset };
        }
        const range = /** @type {any} */ (document).caretRangeFromPoint?.(x, y);
        return range && { node: range.startContainer, offset: range.startOffset };
    }

    // A drag selects from where it began to where the pointer is, by
    // characters, or by words or lines after a double or triple click; past
    // the view's edges it scrolls the view, a line or a few columns a frame
    // and more the farther it goes.
    /** @type {{ anchor: Promise<[any, any]>, by: 'character' | 'word' | 'line', x: number, y: number, frame: number } | undefined} */
    let dragging;
    let pointed = 0;
    function select(anchor, head) {
        model.update({ selection: { anchor, head } });
    }
    async function extendTo(x, y) {
        const drag = dragging;
        if (drag === undefined) {
            return;
        }
        const mine = ++pointed;
        const [[from, to], head] = await Promise.all([drag.anchor, positionAt(x, y)]);
        if (mine !== pointed) {
            return;
        }
        if (drag.by === 'character') {
            select(from, head);
            return;
        }
        const [start, end] = await around(head, drag.by);
        if (mine === pointed) {
            select(...(start.byte < from.byte ? [to, start] : [from, end]));
        }
    }
    function dragScroll() {
        const drag = dragging;
        if (drag === undefined) {
            return;
        }
        drag.frame = 0;
        const box = contentBox();
        const beyond = (at, low, high) => (at < low ? at - low : at > high ? at - high : 0);
        const downBy = beyond(drag.y, box.top, box.bottom);
        const acrossBy = beyond(drag.x, box.left, box.right);
        if (downBy === 0 && acrossBy === 0) {
            return;
        }
        const lines = Math.sign(downBy) * Math.ceil(Math.abs(downBy) / 8);
        const columns = Math.sign(acrossBy) * Math.ceil(Math.abs(acrossBy) / 4);
        moveTo(down.offset + lines * lineHeight, across.offset + columns * advance);
        extendTo(drag.x, drag.y);
        drag.frame = requestAnimationFrame(dragScroll);
    }
    function dragTo(event) {
        if (dragging === undefined) {
            return;
        }
        dragging.x = event.clientX;
        dragging.y = event.clientY;
        extendTo(event.clientX, event.clientY);
        if (dragging.frame === 0) {
            dragging.frame = requestAnimationFrame(dragScroll);
        }
    }
    function dragEnd() {
        if (dragging !== undefined) {
            cancelAnimationFrame(dragging.frame);
            dragging = undefined;
        }
        removeEventListener('mousemove', dragTo);
        removeEventListener('mouseup', dragEnd);
    }
    element.addEventListener('mousedown', (event) => {
        const box = contentBox();
        if (
            event.button !== 0 ||
            lineHeight === 0 ||
            event.clientX >= box.right ||
            event.clientY >= box.bottom ||
            event.target instanceof HTMLAnchorElement
        ) {
            return;
        }
        // The view draws the selection itself, and takes the focus.
        event.preventDefault();
        element.focus({ preventScroll: true });
        dragEnd();
        const by = event.detail >= 3 ? 'line' : event.detail === 2 ? 'word' : 'character';
        const held = model.state.selection;
        const point = positionAt(event.clientX, event.clientY);
        // Where the selection begins and ends as the button goes down: from
        // the selection's anchor with Shift, else the point, the word or the
        // line under the pointer.
        const anchor = (async () => {
            const at = await point;
            if (by === 'character') {
                return /** @type {[any, any]} */ ([event.shiftKey && held ? held.anchor : at, at]);
            }
            return /** @type {[any, any]} */ (await around(at, by));
        })();
        dragging = { anchor, by, x: event.clientX, y: event.clientY, frame: 0 };
        const mine = ++pointed;
        anchor.then(([from, to]) => {
            if (mine === pointed) {
                select(from, to);
            }
        }, unreadable);
        addEventListener('mousemove', dragTo);
        addEventListener('mouseup', dragEnd);
    });

    // The keys: the arrows, Page Up and Down, Home and End move the view;
    // with Shift they move the selection's head, by a character, a line, a
    // page or to the listing's ends, and the view follows it. The selection
    // begins where it was, or at the first line shown.
    const page = () => Math.max(1, Math.floor(element.clientHeight / lineHeight) - 1) * lineHeight;
    const pageLines = () => Math.round(page() / lineHeight);
    const topLine = () => Math.max(0, Math.ceil((down.offset - padding) / lineHeight));
    async function moveHead(key) {
        const held = model.state.selection ?? {
            anchor: await model.position(topLine(), 0),
            head: await model.position(topLine(), 0),
        };
        const { head } = held;
        let next;
        if (key === 'ArrowLeft' || key === 'ArrowRight') {
            const step = key === 'ArrowLeft' ? -1 : 1;
            next = head;
            for (let by = step; Math.abs(by) <= 4 && next.byte === head.byte; by += step) {
                next = await model.position(head.line, head.at + by);
            }
            if (next.byte === head.byte) {
                next = await model.position(head.line + step, step < 0 ? Infinity : 0);
            }
        } else {
            const lines = {
                ArrowUp: -1,
                ArrowDown: 1,
                PageUp: -pageLines(),
                PageDown: pageLines(),
                Home: -Infinity,
                End: Infinity,
            }[key];
            const line = head.line + lines;
            next = await model.position(line, line < 0 ? 0 : head.at);
        }
        select(held.anchor, next);
        // The view follows the head, by as little as shows it.
        const at = padding + next.line * lineHeight;
        if (at < down.offset) {
            moveTo(at);
        } else if (at + lineHeight > down.offset + element.clientHeight) {
            moveTo(at + lineHeight - element.clientHeight + (next.line >= lineCount() ? padding : 0));
        }
    }
    let headMoves = Promise.resolve();
    element.addEventListener('keydown', (event) => {
        if (event.altKey || lineHeight === 0) {
            return;
        }
        if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'a' && !event.shiftKey) {
            event.preventDefault();
            model.selectAll();
            return;
        }
        if (event.metaKey) {
            return;
        }
        const column = 4 * advance;
        const moves = {
            'ArrowDown': () => [down.offset + lineHeight],
            'ArrowUp': () => [down.offset - lineHeight],
            'ArrowRight': () => [down.offset, across.offset + column],
            'ArrowLeft': () => [down.offset, across.offset - column],
            'PageDown': () => [down.offset + page()],
            'PageUp': () => [down.offset - page()],
            ' ': () => [event.shiftKey ? down.offset - page() : down.offset + page()],
            'Home': () => [0],
            'End': () => [down.last()],
        };
        if (!Object.hasOwn(moves, event.key) || (event.ctrlKey && event.key.startsWith('Arrow'))) {
            return;
        }
        event.preventDefault();
        if (event.shiftKey && event.key !== ' ') {
            // One after another, each from where the last left the head.
            const key = event.key;
            headMoves = headMoves.then(() => moveHead(key)).catch(unreadable);
        } else {
            moveTo(...moves[event.key]());
        }
    });

    // The wheel moves the listing by its own distance, in lines and columns,
    // where the scroll bar's pixels would stand for many each; at either end
    // it is left to scroll the page.
    element.addEventListener(
        'wheel',
        (event) => {
            if (!(down.proportional() || across.proportional()) || event.ctrlKey || lineHeight === 0) {
                return;
            }
            const unit = [1, lineHeight, page()][event.deltaMode] ?? 1;
            const deltaY = event.shiftKey && event.deltaX === 0 ? 0 : event.deltaY;
            const deltaX = event.shiftKey && event.deltaX === 0 ? event.deltaY : event.deltaX;
            const by = deltaY * unit;
            const sideways = deltaX * unit;
            const atEnd = (by < 0 && down.offset <= 0) || (by > 0 && down.offset >= down.last()) || by === 0;
            if (atEnd && sideways === 0) {
                return;
            }
            event.preventDefault();
            moveTo(down.offset + (atEnd ? 0 : by), across.offset + sideways);
        },
        { passive: false },
    );

    // The view's size, and the font's, are followed once a frame, out of the
    // observer's callback: what changes sizes within it would be seen again
    // in the same frame. A change of the font keeps the line on top where
    // it is.
    let frame = 0;
    function follow() {
        if (frame !== 0) {
            return;
        }
        frame = requestAnimationFrame(() => {
            frame = 0;
            if (!element.isConnected || !awake) {
                return;
            }
            // Within the padding, the view stays where it is.
            const lineOnTop = down.offset <= padding ? undefined : (down.offset - padding) / lineHeight;
            const leftColumn = across.offset <= leftPadding ? undefined : (across.offset - leftPadding) / advance;
            const before = advance;
            takeMeasures();
            if (advance !== before) {
                // Each slice's place goes by the width of a character.
                for (const shown of shownBlocks.values()) {
                    if (shown.whole === undefined && shown.texts !== undefined) {
                        fill(shown);
                    }
                }
            }
            moveTo(
                lineOnTop === undefined ? down.offset : padding + lineOnTop * lineHeight,
                leftColumn === undefined ? across.offset : leftPadding + leftColumn * advance,
            );
            drawSelection();
        });
    }
    const resized = new ResizeObserver(follow);
    let awake = false;
    function near(isNear) {
        if (isNear === awake) {
            return;
        }
        awake = isNear;
        if (awake) {
            delete element.dataset.asleep;
            element.style.height = '';
            element.append(probe, spacer);
            resized.observe(element);
            resized.observe(probeLines);
            // Laid out in the frame it wakes in, as the observer would have
            // it only in the next.
            takeMeasures();
            moveTo(down.offset, across.offset);
            // Awake, it may take another height, and move the views after it.
            checkNearScreen();
            return;
        }
        resized.disconnect();
        element.style.height = `${element.offsetHeight}px`;
        element.dataset.asleep = '';
        element.replaceChildren();
        for (const shown of shownBlocks.values()) {
            shown.element.remove();
        }
        shownBlocks.clear();
        reading.clear();
        drawSelection();
    }
    // Asleep from the start, as tall as it will be awake.
    element.dataset.asleep = '';
    if (lastMeasured !== undefined) {
        const height = lineCount() * lastMeasured.lineHeight + 2 * lastMeasured.padding + lastMeasured.borders;
        element.style.height = `${height}px`;
    }

    function showIndexed() {
        element.dataset.lines = String(lineCount());
        element.dataset.state = model.lines.done ? 'shown' : 'indexing';
        if (lineHeight !== 0 && awake) {
            moveTo(down.offset);
        }
    }
    const stopIndexing = model.indexAll(unreadable);
    showIndexed();

    /** @param {string} newCodePage */
    function setCodePage(newCodePage) {
        model.update({ codePage: newCodePage });
        // A block of whole lines holds its bytes and is shown in this code
        // page at once; one of slices of its lines stands as it is until read
        // again.
        reading.clear();
        for (const shown of shownBlocks.values()) {
            if (shown.whole !== undefined) {
                shown.codePage = newCodePage;
                fill(shown);
            }
        }
        // A position stays on its bytes, in UTF-8 moved on to where a
        // character begins.
        const held = model.state.selection;
        if (held !== undefined) {
            Promise.all([
                model.position(held.anchor.line, held.anchor.at),
                model.position(held.head.line, held.head.at),
            ]).then(([anchor, head]) => {
                if (model.state.selection === held && model.state.codePage === newCodePage) {
                    select(anchor, head);
                }
            }, unreadable);
        }
        drawSelection();
        // The width of the last code page stands until this one's is read,
        // and the view then stays where it is in the lines.
        render();
    }

    function destroy() {
        stopIndexing();
        dragEnd();
        cancelAnimationFrame(frame);
        resized.disconnect();
        removeView(view);
        releaseSelection();
        element.replaceChildren();
        removeNote();
        shownBlocks.clear();
        reading.clear();
        model.dispose();
    }

    const view = { element, near, selectionChanged, copy };
    addView(view);
    /** The whole listing's text, as the code page shown shows it. */
    const text = () => model.textBetween(0, model.total);
    return { element, setCodePage, destroy, text };
}
