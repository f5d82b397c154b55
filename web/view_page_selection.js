// The listing's selection as the page's: drawn on the lines that a view has
// laid out whenever either changes, and taken from the page's when the
// browser itself selects in them.
//
//   createPageSelection(model, { pointOf, positionOfPoint })
//       -> { draw(), changed(), release() }
//
// draw() draws the model's selection on what is laid out; changed() is told
// that the page's selection moved; release() takes the view's selection off
// the page as the view goes. pointOf and positionOfPoint map positions and
// the points of the lines laid out to each other (view_points.js).
//
// While a field to type in has the focus (the search's, Ctrl+G's), the
// page's selection is that field's caret: drawn on the lines, the listing's
// selection would take it out of the field, and keys typed would go in at
// its start or nowhere. Then the listing's selection is only marked, as the
// highlight `listing-selection` (page.css), and drawn as the page's at its
// next change once the focus is elsewhere, as when the field closes.

import { pageSelection } from './view_registry.js';

// The marks of every view on the page, in one highlight, where the browser
// has highlights.
const marks = typeof Highlight === 'function' ? new Highlight() : undefined;
if (marks !== undefined) {
    CSS.highlights.set('listing-selection', marks);
}

// Whether the focus is in a field to type in, not the listing's.
function typingInAField() {
    const active = document.activeElement;
    return (
        active instanceof HTMLTextAreaElement ||
        (active instanceof HTMLInputElement && ['text', 'search'].includes(active.type))
    );
}

/**
 * @param {ReturnType<typeof import('./listing_model.js').createListingModel>} model
 * @param {Pick<ReturnType<typeof import('./view_points.js').createPoints>, 'pointOf' | 'positionOfPoint'>} points
 */
export function createPageSelection(model, { pointOf, positionOfPoint }) {
    // The page's selection as the view last drew it, an end of the
    // listing's selection the start or end of what is laid out when it is
    // not: the page's selection found as anything else was changed by the
    // browser or the user.
    /** @type {{ anchorNode: Node | null, anchorOffset: number, focusNode: Node | null, focusOffset: number } | undefined} */
    let drawn;
    // Whether the selection taken from the page's is being given to the
    // model, which then leaves the page's as the browser has it.
    let adopting = false;
    const drawnNow = () => {
        const { anchorNode, anchorOffset, focusNode, focusOffset } = pageSelection();
        drawn = { anchorNode, anchorOffset, focusNode, focusOffset };
    };
    // The range this view has among the marks.
    /** @type {Range | undefined} */
    let marked;
    function unmark() {
        if (marked !== undefined) {
            marks?.delete(marked);
            marked = undefined;
        }
    }
    function draw() {
        const { selection } = model.state;
        if (adopting) {
            drawnNow();
            return;
        }
        const from = selection && pointOf(selection.anchor);
        const to = selection && pointOf(selection.head);
        unmark();
        if (typingInAField()) {
            if (marks !== undefined && selection !== undefined && from !== undefined && to !== undefined) {
                const [start, end] = selection.anchor.byte <= selection.head.byte ? [from, to] : [to, from];
                marked = new Range();
                marked.setStart(start.node, start.offset);
                marked.setEnd(end.node, end.offset);
                marks.add(marked);
            }
            return;
        }
        const browser = pageSelection();
        const place = from !== undefined && to !== undefined && from.node === to.node && from.offset === to.offset;
        if (place && from.exact && to.exact) {
            // Only a place, laid out: a caret there, which caret browsing
            // shows and moves on from.
            browser.collapse(from.node, from.offset);
            drawnNow();
            return;
        }
        if (from === undefined || to === undefined || place) {
            // None of it is laid out, or it is a place that is not: the page
            // shows no selection, and one elsewhere on the page goes.
            if (selection !== undefined ? browser.rangeCount > 0 : drawn?.anchorNode) {
                browser.removeAllRanges();
            }
            drawn = selection && { anchorNode: null, anchorOffset: 0, focusNode: null, focusOffset: 0 };
            return;
        }
        browser.setBaseAndExtent(from.node, from.offset, to.node, to.offset);
        drawnNow();
    }
    // The page's selection moved, and not as the view drew it: one that the
    // browser made within the lines laid out (touch and its handles, caret
    // browsing, a script) becomes the listing's; any other is the user's,
    // elsewhere on the page, and ends the listing's, but for the caret of a
    // field typed in.
    function changed() {
        if (typingInAField()) {
            return;
        }
        const browser = pageSelection();
        const still =
            drawn !== undefined &&
            (drawn.anchorNode === null
                ? browser.rangeCount === 0
                : browser.anchorNode === drawn.anchorNode &&
                  browser.anchorOffset === drawn.anchorOffset &&
                  browser.focusNode === drawn.focusNode &&
                  browser.focusOffset === drawn.focusOffset);
        if (still || (drawn === undefined && browser.rangeCount === 0)) {
            return;
        }
        const anchor = browser.rangeCount > 0 ? positionOfPoint(browser.anchorNode, browser.anchorOffset) : undefined;
        const head = anchor && positionOfPoint(browser.focusNode, browser.focusOffset);
        if (anchor !== undefined && head !== undefined) {
            adopting = true;
            try {
                model.update({ selection: { anchor, head } });
            } finally {
                adopting = false;
            }
            drawnNow();
        } else if (drawn !== undefined) {
            drawn = undefined;
            model.update({ selection: null });
        }
    }

    function release() {
        unmark();
        if (drawn !== undefined && drawn.anchorNode !== null) {
            pageSelection().removeAllRanges();
        }
        drawn = undefined;
    }

    return { draw, changed, release };
}
