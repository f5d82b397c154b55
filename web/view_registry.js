// The listing views on the page: one listener each for what all of them
// follow (the page's selection, copy, the page's scrolling), and which of
// them are near enough the screen to be awake.
//
//   addView(view), removeView(view)
//
// A view is { element, near(isNear), selectionChanged(), copy(event) }:
// near() wakes it or puts it to sleep, selectionChanged() tells it the
// page's selection moved, copy() hands it a copy made in it or while it has
// the focus.

/** @typedef {{ element: HTMLElement, near(isNear: boolean): void, selectionChanged(): void, copy(event: ClipboardEvent): void }} RegisteredView */

/** @type {WeakMap<Element, RegisteredView>} */
const views = new WeakMap();
/** @param {Node | null | undefined} node */
const viewOf = (node) => {
    const at = node?.nodeType === Node.ELEMENT_NODE ? /** @type {Element} */ (node) : node?.parentElement;
    const element = at?.closest('.listing');
    return element ? views.get(element) : undefined;
};

// The page's selection, which a page has while it has a document.
export const pageSelection = () => /** @type {Selection} */ (getSelection());

let listening = false;
function listenOnce() {
    if (listening) {
        return;
    }
    listening = true;
    document.addEventListener('selectionchange', () => {
        for (const view of inOrder) {
            view.selectionChanged();
        }
    });
    // Copy goes to the view the selection begins in, or with none laid out
    // (the listing scrolled away from it) to the view that has the focus.
    document.addEventListener('copy', (event) => {
        (viewOf(pageSelection().anchorNode) ?? viewOf(document.activeElement))?.copy(event);
    });
}

// Only a view within a screen of the screen is awake: it has its lines,
// follows its size and lays out lines; one asleep is an empty box of its
// size. So that a page of thousands of listings costs no more a listing,
// neither in the browser's work for each frame nor in the page's, the views
// near the screen are found by bisection, once a frame after the page
// scrolls or changes size or a view comes or goes, among the views in the
// order they were made, which is the order of the page.
/** @type {RegisteredView[]} */
const inOrder = [];
/** @type {Set<RegisteredView>} */
const awakeViews = new Set();
let checking = 0;
export function checkNearScreen() {
    if (checking !== 0) {
        return;
    }
    checking = requestAnimationFrame(() => {
        checking = 0;
        const screen = innerHeight;
        const bottomOf = (view) => (view.element.isConnected ? view.element.getBoundingClientRect().bottom : -Infinity);
        let low = 0;
        let high = inOrder.length;
        while (low < high) {
            const middle = Math.floor((low + high) / 2);
            if (bottomOf(inOrder[middle]) < -screen) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        const near = new Set();
        for (let at = low; at < inOrder.length; at += 1) {
            const { element } = inOrder[at];
            if (element.isConnected) {
                if (element.getBoundingClientRect().top > 2 * screen) {
                    break;
                }
                near.add(inOrder[at]);
            }
        }
        for (const view of awakeViews) {
            if (!near.has(view)) {
                awakeViews.delete(view);
                view.near(false);
            }
        }
        for (const view of near) {
            awakeViews.add(view);
            view.near(true);
        }
    });
}

let watching = false;
/** @param {RegisteredView} view */
export function addView(view) {
    listenOnce();
    views.set(view.element, view);
    inOrder.push(view);
    if (!watching) {
        watching = true;
        addEventListener('scroll', checkNearScreen, { passive: true });
        addEventListener('resize', checkNearScreen);
    }
    checkNearScreen();
}

/** @param {RegisteredView} view */
export function removeView(view) {
    const at = inOrder.indexOf(view);
    if (at >= 0) {
        inOrder.splice(at, 1);
    }
    awakeViews.delete(view);
    views.delete(view.element);
    checkNearScreen();
}
