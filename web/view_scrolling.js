// How a listing's view takes scrolls. A scroll of the scroll bar, or one
// past what is laid out, goes where the mapping of the scroll range onto the
// listing places it (view_geometry.js), which puts the ends at the ends. Any
// other (touch, the browser's find) moves through the listing by its own
// distance, and once it ends the scroll position is put back where the
// mapping has it. Where the mapping is proportional the wheel moves the
// listing by its own distance too, in lines and columns, where the scroll
// bar's pixels would stand for many each; at either end it is left to
// scroll the page.
//
//   listenToScrolls({ element, layout })

import { contentBox } from './view_geometry.js';

/**
 * @param {{ element: HTMLElement, layout: import('./view_layout.js').Layout }} parts
 */
export function listenToScrolls({ element, layout }) {
    const { sizes, down, across } = layout;
    let onScrollBar = false;
    element.addEventListener('pointerdown', (event) => {
        const box = contentBox(element);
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
        scrolled(down, element.scrollTop, layout.margin());
        scrolled(across, element.scrollLeft, element.clientWidth);
        layout.render();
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
            layout.moveTo(down.offset);
        }
    });

    element.addEventListener(
        'wheel',
        (event) => {
            if (!(down.proportional() || across.proportional()) || event.ctrlKey || sizes.lineHeight === 0) {
                return;
            }
            const unit = [1, sizes.lineHeight, layout.page()][event.deltaMode] ?? 1;
            const deltaY = event.shiftKey && event.deltaX === 0 ? 0 : event.deltaY;
            const deltaX = event.shiftKey && event.deltaX === 0 ? event.deltaY : event.deltaX;
            const by = deltaY * unit;
            const sideways = deltaX * unit;
            const atEnd = (by < 0 && down.offset <= 0) || (by > 0 && down.offset >= down.last()) || by === 0;
            if (atEnd && sideways === 0) {
                return;
            }
            event.preventDefault();
            layout.moveTo(down.offset + (atEnd ? 0 : by), across.offset + sideways);
        },
        { passive: false },
    );
}
