// The view of one listing on the page.
//
//   createListingView(bytes, { label, codePage, index })
//       -> { element, setCodePage(codePage), destroy() }
//
// `bytes` is the listing (a Uint8Array), kept as it is; `label` names the
// view for screen readers; `codePage` is an id of codePages (code_pages.js),
// whose shownText decodes what is shown. `element` is put on the page by the
// caller; destroy() lets go of everything the view holds. The element's
// data-lines is the number of lines known, and its data-state 'indexing'
// until they all are, then 'shown'.
//
// `index` is the listing's index (indexListing of listing_index.js); without
// it, createListingView indexes the listing itself, a slice at a time.
//
// A listing may have tens of millions of lines, more than the tallest
// element a browser lays out, so no element grows with it: the view lays
// out only the blocks of lines near what is shown, over a spacer of the
// listing's height, or of the tallest height allowed, whose scroll range then
// maps proportionally onto the listing. Then only the scroll bar goes by
// the mapping: the wheel and the keys move the view by lines and pages
// themselves, and any other scroll by its own distance, where the mapping
// would skip lines.

import { shownText } from './code_pages.js';
import { indexer, linesPerBlock } from './listing_index.js';

export const { createListingView } = (() => {
    // The spacer is never taller than this, well inside every browser's
    // largest element height (about 17.9 million pixels in Firefox).
    const tallestSpacer = 15e6;

    // Indexing goes through the listing in slices of this many bytes, each a
    // short task on the main thread; a listing of at most one slice is
    // indexed at once.
    const sliceBytes = 8 << 20;

    // Runs `step` in tasks of its own until it returns false; a message to
    // oneself is the quickest way to yield to the page between them.
    function inSlices(step) {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
            if (step()) {
                channel.port2.postMessage(null);
            } else {
                channel.port1.close();
            }
        };
        channel.port2.postMessage(null);
        return () => channel.port1.close();
    }

    function createListingView(bytes, { label, codePage, index }) {
        const element = document.createElement('div');
        element.className = 'listing';
        element.tabIndex = 0;
        element.setAttribute('role', 'region');
        element.setAttribute('aria-label', label);
        const spacer = document.createElement('div');
        spacer.className = 'listing-lines';
        element.append(spacer);

        // What is known of the lines, while the view indexes them or once
        // given.
        let lines = index
            ? { done: true, lines: () => index.lineCount, blockStarts: () => index.blockStarts,
                blocks: () => index.blockStarts.length, longestLine: () => index.longestLine }
            : indexer(bytes);
        let shownCodePage = codePage;
        // Where the view is, in pixels of the whole listing laid out: the top
        // of what is shown (offset), and where that lies in the spacer
        // (anchor), which is the same unless the mapping is proportional.
        let offset = 0;
        let anchor = 0;
        // The scroll position this view set last, whose scroll event is its own.
        let ownScrollTop = -1;
        // Measured once the element is on the page.
        let lineHeight = 0;
        let padding = 0;
        let sidePadding = 0;
        const shownBlocks = new Map();

        const lineCount = () => lines.lines();
        const blockCount = () => Math.ceil(lineCount() / linesPerBlock);
        const listingHeight = () => lineCount() * lineHeight + 2 * padding;
        const spacerHeight = () => Math.min(listingHeight(), tallestSpacer);
        // The largest offset, and scroll position, there is.
        const lastOffset = () => Math.max(0, listingHeight() - element.clientHeight);
        const lastScrollTop = () => Math.max(0, spacerHeight() - element.clientHeight);
        const scrollTopFor = (at) => (lastOffset() === 0 ? 0 : (at / lastOffset()) * lastScrollTop());
        const offsetFor = (scrollTop) => (lastScrollTop() === 0 ? 0 : (scrollTop / lastScrollTop()) * lastOffset());

        // How far beyond the screen lines are laid out, above and below.
        const margin = () => Math.max(element.clientHeight, linesPerBlock * lineHeight);

        function measure() {
            const style = getComputedStyle(element);
            lineHeight = parseFloat(style.lineHeight) || 18;
            const spacerStyle = getComputedStyle(spacer);
            padding = parseFloat(spacerStyle.paddingTop) || 0;
            sidePadding = (parseFloat(spacerStyle.paddingLeft) || 0) + (parseFloat(spacerStyle.paddingRight) || 0);
        }

        function blockEnd(block) {
            if (block + 1 < lines.blocks()) {
                return lines.blockStarts()[block + 1];
            }
            return lines.done ? bytes.length : undefined;
        }

        // Lays out the blocks from a screen above what is shown to a screen
        // below it, and only those.
        function render() {
            if (lineHeight === 0) {
                return;
            }
            spacer.style.height = `${spacerHeight()}px`;
            spacer.style.minWidth = `calc(${lines.longestLine()}ch + ${sidePadding}px)`;
            const screen = margin();
            const first = Math.max(0, Math.floor((offset - padding - screen) / lineHeight / linesPerBlock));
            const last = Math.min(blockCount() - 1,
                Math.floor((offset - padding + element.clientHeight + screen) / lineHeight / linesPerBlock));
            for (const [block, shown] of shownBlocks) {
                if (block < first || block > last) {
                    shown.remove();
                    shownBlocks.delete(block);
                }
            }
            for (let block = first; block <= last; block += 1) {
                let shown = shownBlocks.get(block);
                if (shown === undefined) {
                    const end = blockEnd(block);
                    if (end === undefined) {
                        // Not all of its lines are known yet.
                        break;
                    }
                    shown = document.createElement('div');
                    shown.className = 'block';
                    shown.dataset.line = String(block * linesPerBlock);
                    shown.textContent = shownText(bytes.subarray(lines.blockStarts()[block], end), shownCodePage);
                    shownBlocks.set(block, shown);
                    spacer.append(shown);
                }
                shown.style.top = `${anchor - offset + padding + block * linesPerBlock * lineHeight}px`;
            }
        }

        // Shows the listing from `at`, its top in pixels of the whole
        // listing; the scroll position follows.
        function moveTo(at) {
            offset = Math.min(Math.max(0, at), lastOffset());
            element.scrollTop = scrollTopFor(offset);
            ownScrollTop = element.scrollTop;
            anchor = ownScrollTop;
            render();
        }

        // A scroll of the scroll bar, or one past the lines laid out, goes
        // where the mapping places it, which puts the ends at the ends. Any
        // other (touch, the browser's find, a selection being drawn) moves
        // through the lines by its own distance, and once it ends the scroll
        // position is put back where the mapping has those lines.
        let onScrollBar = false;
        element.addEventListener('pointerdown', (event) => {
            onScrollBar = event.target === element && event.pointerType !== 'touch';
            if (onScrollBar) {
                addEventListener('pointerup', () => (onScrollBar = false), { once: true });
            }
        });
        element.addEventListener('scroll', () => {
            if (element.scrollTop !== ownScrollTop) {
                const moved = element.scrollTop - ownScrollTop;
                ownScrollTop = element.scrollTop;
                anchor = ownScrollTop;
                if (onScrollBar || Math.abs(moved) > margin()) {
                    offset = offsetFor(anchor);
                } else {
                    offset = Math.min(Math.max(0, offset + moved), lastOffset());
                }
            }
            render();
        });
        element.addEventListener('scrollend', () => {
            if (!onScrollBar && Math.abs(element.scrollTop - scrollTopFor(offset)) >= 1) {
                moveTo(offset);
            }
        });

        const page = () => Math.max(1, Math.floor(element.clientHeight / lineHeight) - 1) * lineHeight;
        const proportional = () => listingHeight() > tallestSpacer;
        element.addEventListener('keydown', (event) => {
            if (event.altKey || event.metaKey || lineHeight === 0) {
                return;
            }
            const moves = {
                ArrowDown: () => offset + lineHeight,
                ArrowUp: () => offset - lineHeight,
                PageDown: () => offset + page(),
                PageUp: () => offset - page(),
                ' ': () => (event.shiftKey ? offset - page() : offset + page()),
                Home: () => 0,
                End: () => lastOffset(),
            };
            if (Object.hasOwn(moves, event.key) && !(event.ctrlKey && event.key.startsWith('Arrow'))) {
                event.preventDefault();
                moveTo(moves[event.key]());
            }
        });

        // The wheel moves the listing by its own distance, in lines, where
        // the scroll bar's pixels would stand for many lines each; at either
        // end it is left to scroll the page.
        element.addEventListener('wheel', (event) => {
            if (!proportional() || event.ctrlKey || lineHeight === 0) {
                return;
            }
            const unit = [1, lineHeight, page()][event.deltaMode] ?? 1;
            const down = event.deltaY * unit;
            if ((down < 0 && offset <= 0) || (down > 0 && offset >= lastOffset()) || down === 0) {
                return;
            }
            event.preventDefault();
            element.scrollLeft += event.deltaX * unit;
            moveTo(offset + down);
        }, { passive: false });

        // The first layout measures the lines; every change of the view's
        // size keeps its top line where it is.
        const resized = new ResizeObserver(() => {
            if (!element.isConnected) {
                return;
            }
            if (lineHeight === 0) {
                measure();
            }
            moveTo(offset);
        });
        resized.observe(element);

        let stopIndexing = () => {};
        function showIndexed() {
            element.dataset.lines = String(lineCount());
            element.dataset.state = lines.done ? 'shown' : 'indexing';
            if (lineHeight !== 0) {
                moveTo(offset);
            }
        }
        if (!lines.done) {
            lines.scan(sliceBytes);
            if (!lines.done) {
                stopIndexing = inSlices(() => {
                    lines.scan(sliceBytes);
                    showIndexed();
                    return !lines.done;
                });
            }
        }
        showIndexed();

        function setCodePage(newCodePage) {
            shownCodePage = newCodePage;
            for (const shown of shownBlocks.values()) {
                shown.remove();
            }
            shownBlocks.clear();
            render();
        }

        function destroy() {
            stopIndexing();
            resized.disconnect();
            element.replaceChildren();
            shownBlocks.clear();
            bytes = new Uint8Array(0);
            lines = indexer(bytes);
        }

        return { element, setCodePage, destroy };
    }

    return { createListingView };
})();
