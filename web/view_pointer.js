// The mouse in a listing's view: a press places the selection's start (with
// Shift, extends the selection), a double or triple click selects a word or
// a line, and a drag selects from where it began to where the pointer is,
// by characters, words or lines; past the view's edges it scrolls the view,
// a line or a few columns a frame and more the farther it goes, and over
// the gutter of line numbers it scrolls the lines back as past the view's
// left edge. The view draws the selection itself and takes the focus.
//
//   createPointer({ model, element, origin, layout, points, unreadable }) -> { dragEnd() }
//
// dragEnd() ends a drag under way, as the view goes.

import { linesPerBlock } from './listing_index.js';
import { contentBox } from './view_geometry.js';

/**
 * @param {{ model: ReturnType<typeof import('./listing_model.js').createListingModel>, element: HTMLElement,
 *     origin: HTMLElement, layout: import('./view_layout.js').Layout,
 *     points: ReturnType<typeof import('./view_points.js').createPoints>, unreadable: (error: any) => void }} parts
 */
export function createPointer({ model, element, origin, layout, points, unreadable }) {
    const { sizes, down, across, shownBlocks } = layout;
    const { rowText, positionInRow, around } = points;

    // The position in the listing under a point of the view, (x, y) in the
    // page's coordinates: one outside the lines shown is taken at their edge,
    // above the lines is the listing's start, below them its end, left or
    // right of a line its start or end.
    /** @returns {Promise<import('./listing_model.js').Position>} */
    async function positionAt(x, y) {
        const box = contentBox(element);
        const atY = Math.min(Math.max(y, box.top), box.bottom - 1);
        const atX = Math.min(Math.max(x, box.left + sizes.gutterWidth), box.right - 1);
        const originBlock = layout.originBlock();
        const originTop = origin.getBoundingClientRect().top;
        const line = originBlock * linesPerBlock + Math.floor((atY - originTop) / sizes.lineHeight);
        if (line < 0) {
            return { line: 0, at: 0, byte: 0 };
        }
        if (line >= layout.lineCount()) {
            return model.end();
        }
        const shown = shownBlocks.get(Math.floor(line / linesPerBlock));
        if (shown?.texts === undefined || shown.codePage !== model.state.codePage) {
            // Not laid out yet: as far along the line as the columns go.
            const column = (across.offset + atX - box.left - sizes.leftPadding) / sizes.advance;
            return model.position(line, column / layout.perByte());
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
            const middle = originTop + (line - originBlock * linesPerBlock + 0.5) * sizes.lineHeight;
            const caret = caretAt(atX, middle);
            units =
                caret?.node === node
                    ? Math.min(Math.max(0, caret.offset - begins), length)
                    : Math.round((atX - edges.left) / sizes.advance);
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
        const box = contentBox(element);
        const beyond = (at, low, high) => (at < low ? at - low : at > high ? at - high : 0);
        const downBy = beyond(drag.y, box.top, box.bottom);
        const acrossBy = beyond(drag.x, box.left + sizes.gutterWidth, box.right);
        if (downBy === 0 && acrossBy === 0) {
            return;
        }
        const lines = Math.sign(downBy) * Math.ceil(Math.abs(downBy) / 8);
        const columns = Math.sign(acrossBy) * Math.ceil(Math.abs(acrossBy) / 4);
        layout.moveTo(down.offset + lines * sizes.lineHeight, across.offset + columns * sizes.advance);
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
        const box = contentBox(element);
        if (
            event.button !== 0 ||
            sizes.lineHeight === 0 ||
            event.clientX >= box.right ||
            event.clientY >= box.bottom ||
            event.target instanceof HTMLAnchorElement
        ) {
            return;
        }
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

    return { dragEnd };
}
