// The view of one listing on the page.
//
//   createListingView(listing, { label, codePage, index })
//       -> { element, setCodePage(codePage), showLine(line), destroy() }
//
// `listing` is a Blob, or the bytes themselves (a Uint8Array), kept as they
// are in the view's model (listing_model.js), which reads from it only what
// is laid out or copied, as it is needed, so that the page holds a listing
// once, as the Blob its download links to. `label` names the view for
// screen readers; `codePage` is an id of codePages (code_pages.js).
// `index` is the listing's index (indexListing of listing_index.js);
// without it the model indexes the listing itself, a slice at a time.
// `element` is put on the page by the caller; showLine(line) shows the
// line (counted from 0, as the model's positions count) at the top of the
// view, or the last screen for one of the last lines; destroy() lets go of
// everything the view holds. The element's data-lines is the number of
// lines known, its data-state 'indexing' until they all are, then 'shown',
// and its data-advance and data-line-height the width of a character and
// the height of a line as last measured, in pixels.
//
// No element grows with the listing: the view lays out only the blocks of
// lines near what is shown, and of their lines only the part near it
// (view_layout.js, view_blocks.js). Only the scroll bar goes by the mapping
// of the scroll range onto the listing: the wheel and the keys move the view
// by lines and pages themselves, and any other scroll by its own distance,
// where the mapping would skip lines or columns (view_scrolling.js,
// view_keys.js). Beside the lines a gutter numbers them (view_gutter.js),
// and Ctrl+G goes to a line by its number (view_goto.js).
//
// The blocks stand in the listing's order, so that find and screen readers
// go through them in that order. The selection is the model's, positions in
// the listing that stand for the same bytes in every code page: the view
// sets it from the mouse (view_pointer.js) and the keys itself, takes one
// the browser makes in the lines laid out (touch and its handles, caret
// browsing) from its points, draws it as the page's selection on the blocks
// laid out whenever they change, and copy puts its whole text on the
// clipboard (view_copy.js). Positions and the points of the lines laid out
// map to each other in view_points.js, and the page's selection follows the
// model's in view_page_selection.js. A view farther than a screen from the
// screen lays out nothing at all (view_awake.js, view_registry.js).

import { createListingModel } from './listing_model.js';
import { createWaking } from './view_awake.js';
import { createCopier } from './view_copy.js';
import { makeProbe } from './view_geometry.js';
import { createGoTo } from './view_goto.js';
import { createGutter } from './view_gutter.js';
import { listenToKeys } from './view_keys.js';
import { createLayout } from './view_layout.js';
import { createPageSelection } from './view_page_selection.js';
import { createPointer } from './view_pointer.js';
import { createPoints } from './view_points.js';
import { addView, removeView } from './view_registry.js';
import { listenToScrolls } from './view_scrolling.js';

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
    // After the blocks, so that it stands over them.
    const gutter = createGutter();
    spacer.append(origin, gutter.element);
    const { probe, lines: probeLines } = makeProbe();

    const { copy, unreadable, remove: removeNote } = createCopier(element, model);
    const layout = createLayout({
        model,
        element,
        spacer,
        origin,
        gutter,
        probe,
        probeLines,
        unreadable,
        laidOut: () => drawSelection(),
    });
    const points = createPoints(model, layout.shownBlocks);
    // The page's selection, drawn from the model's and taken from the
    // browser's.
    const {
        draw: drawSelection,
        changed: selectionChanged,
        release: releaseSelection,
    } = createPageSelection(model, points);
    listenToScrolls({ element, layout });
    const { dragEnd } = createPointer({ model, element, origin, layout, points, unreadable });
    const goTo = createGoTo({
        element,
        lineCount: layout.lineCount,
        linesDone: () => model.lines.done,
        showLine: layout.showLine,
    });
    listenToKeys({ model, element, layout, openGoTo: goTo.open, unreadable });
    const waking = createWaking({ element, parts: { probe, probeLines, spacer }, layout, drawSelection });

    function showIndexed() {
        element.dataset.lines = String(layout.lineCount());
        element.dataset.state = model.lines.done ? 'shown' : 'indexing';
        if (layout.sizes.lineHeight !== 0 && layout.isAwake()) {
            layout.moveTo(layout.down.offset);
        }
    }
    model.subscribe((changed) => {
        if (changed.lines) {
            showIndexed();
        }
        if (changed.selection) {
            drawSelection();
        }
    });
    const stopIndexing = model.indexAll(unreadable);
    showIndexed();

    /** @param {string} newCodePage */
    function setCodePage(newCodePage) {
        model.update({ codePage: newCodePage });
        layout.codePageChanged(newCodePage);
        // A position stays on its bytes, in UTF-8 moved on to where a
        // character begins.
        const held = model.state.selection;
        if (held !== undefined) {
            Promise.all([
                model.position(held.anchor.line, held.anchor.at),
                model.position(held.head.line, held.head.at),
            ]).then(([anchor, head]) => {
                if (model.state.selection === held && model.state.codePage === newCodePage) {
                    model.update({ selection: { anchor, head } });
                }
            }, unreadable);
        }
        drawSelection();
        // The width of the last code page stands until this one's is read,
        // and the view then stays where it is in the lines.
        layout.render();
    }

    function destroy() {
        stopIndexing();
        dragEnd();
        waking.stop();
        removeView(view);
        releaseSelection();
        element.replaceChildren();
        removeNote();
        goTo.remove();
        layout.forget();
        model.dispose();
    }

    const view = { element, near: waking.near, selectionChanged, copy };
    addView(view);
    /** The whole listing's text, as the code page shown shows it. */
    const text = () => model.textBetween(0, model.total);
    return { element, setCodePage, showLine: layout.showLine, destroy, text };
}
