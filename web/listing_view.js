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
// `index` is the listing's index (indexListing of listing_index.js), whose
// longestStart the view takes for the widest line; without it,
// createListingView indexes the listing itself, a slice at a time.
//
// A listing may have tens of millions of lines, and a line millions of
// characters, more than the tallest or widest element a browser lays out, so
// no element grows with it: the view lays out only the blocks of lines near
// what is shown, and of their lines only the part near it, over a spacer
// of the listing's size, or of the largest size allowed, whose scroll range
// then maps proportionally onto the listing. Then only the scroll bar goes
// by the mapping: the wheel and the keys move the view by lines and pages
// themselves, and any other scroll by its own distance, where the mapping
// would skip lines or columns.
//
// The blocks stand in the spacer in the listing's order, so that the
// browser's selection, find and screen readers go through them in that
// order. A selection is held as positions in the listing, (line, byte of
// the line), so that it stands for the same bytes in every code page: it
// outlives the blocks it began in, is drawn again on the blocks laid out
// whenever they change, and copy puts its whole text on the clipboard, up to
// copyLimit code units; the browser's find reaches only the lines laid out.
// A view farther than a screen from the screen lays out nothing at all.

import { shownText } from './code_pages.js';
import { indexer, linesPerBlock } from './listing_index.js';

export const { createListingView } = (() => {
    const newline = 10;

    // The spacer is never taller or wider than this, well inside every
    // browser's largest element size (about 17.9 million pixels in Firefox).
    const largestSpacer = 15e6;

    // Indexing goes through the listing in slices of this many bytes, each a
    // short task on the main thread; a listing of at most one slice is
    // indexed at once.
    const sliceBytes = 4 << 20;

    // A listing no line of which is wider than this many columns is laid out
    // in whole lines; a wider one in slices of its lines' bytes, this many
    // at a time, from the whole slices that cover a screen's width on either
    // side of what is shown.
    const wholeColumns = 4096;
    const sliceOfLine = 1024;

    // The most UTF-16 code units that copy puts on the clipboard: 64 MiB of
    // text in memory.
    const copyLimit = 32 << 20;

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

    // A character of UTF-8 is laid out, selected and copied whole: an offset
    // within a line that falls inside one is moved on to the next byte that
    // begins a character, from which the rest of the line decodes as it
    // does within the line.
    function onCharacter(bytes, at, end, codePage) {
        while (codePage === 'utf-8' && at < end && (bytes[at] & 0xc0) === 0x80) {
            at += 1;
        }
        return at;
    }

    // The page's selection, which a page has while it has a document.
    const pageSelection = () => /** @type {Selection} */ (getSelection());

    // The views on the page, by their elements: one listener each for
    // what all of them follow.
    const views = new WeakMap();
    const viewOf = (node) => {
        const at = node?.nodeType === Node.ELEMENT_NODE ? /** @type {Element} */ (node) : node?.parentElement;
        const element = at?.closest('.listing');
        return element ? views.get(element) : undefined;
    };
    let listening = false;
    function listenOnce() {
        if (listening) {
            return;
        }
        listening = true;
        document.addEventListener('selectionchange', () => {
            const selection = pageSelection();
            const owner = viewOf(selection.anchorNode);
            for (const view of selecting) {
                if (view !== owner) {
                    view.selectionMoved();
                }
            }
            owner?.selectionMoved();
        });
        // Copy goes to where the selection begins, or with none laid out
        // (the listing scrolled away from it) to the page: the view that
        // holds the selection, or has the focus, answers it.
        document.addEventListener('copy', (event) => {
            (viewOf(pageSelection().anchorNode) ?? viewOf(document.activeElement))?.copy(event);
        });
    }
    // The views that hold a selection.
    const selecting = new Set();

    // Only a view within a screen of the screen is awake: it has its lines,
    // follows its size and lays out lines; one asleep is an empty box of its
    // size. So that a page of thousands of listings costs no more a listing,
    // neither in the browser's work for each frame nor in the page's, the
    // views near the screen are found by bisection, once a frame after the
    // page scrolls or changes size or a view comes or goes, among the views
    // in the order they were made, which is the order of the page.
    const inOrder = [];
    const awakeViews = new Set();
    let checking = 0;
    function checkNearScreen() {
        if (checking !== 0) {
            return;
        }
        checking = requestAnimationFrame(() => {
            checking = 0;
            const screen = innerHeight;
            const bottomOf = (view) =>
                view.element.isConnected ? view.element.getBoundingClientRect().bottom : -Infinity;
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
                    view.near(false);
                }
            }
            for (const view of near) {
                view.near(true);
            }
        });
    }
    let watching = false;
    function watchNearScreen(view) {
        inOrder.push(view);
        if (!watching) {
            watching = true;
            addEventListener('scroll', checkNearScreen, { passive: true });
            addEventListener('resize', checkNearScreen);
        }
        checkNearScreen();
    }
    function unwatch(view) {
        inOrder.splice(inOrder.indexOf(view), 1);
        awakeViews.delete(view);
        checkNearScreen();
    }
    // The line height and padding last measured, by which a view not yet
    // awake takes its height.
    let lastMeasured;

    function listingView(bytes, { label, codePage, index }) {
        listenOnce();
        const element = document.createElement('div');
        element.className = 'listing';
        element.tabIndex = 0;
        element.setAttribute('role', 'region');
        element.setAttribute('aria-label', label);
        const spacer = document.createElement('div');
        spacer.className = 'listing-lines';
        // Measures a line's height and a character's width, as the font is
        // now; its text is the style's, which neither find nor a selection
        // takes.
        const probe = document.createElement('div');
        probe.className = 'listing-probe';
        probe.setAttribute('aria-hidden', 'true');
        const probeLine = document.createElement('div');
        probe.append(probeLine);
        // Says why copy put nothing on the clipboard.
        let note;

        // What is known of the lines, while the view indexes them or once
        // given.
        let lines = index
            ? {
                  done: true,
                  lines: () => index.lineCount,
                  blockStarts: () => index.blockStarts,
                  blocks: () => index.blockStarts.length,
                  longestLine: () => index.longestLine,
                  longestStart: () => index.longestStart ?? 0,
              }
            : indexer(bytes);
        let shownCodePage = codePage;
        // Measured once the element is on the page.
        let lineHeight = 0;
        let advance = 0;
        let padding = 0;
        let leftPadding = 0;
        let sidePadding = 0;
        // The widest line, the longest, in columns (UTF-16 code units) of the
        // code page shown, and as many a byte of it, which is taken for every
        // line: the view goes sideways by the lines' bytes.
        let widest = 0;
        let perByte = 1;
        let widestKnown = -1;
        // The blocks laid out, by number, each { element, lines: the offsets
        // of its lines and of its end, slices: where each line's bytes laid
        // out begin, texts: where each line's text begins in the block's };
        // and the bytes of each line they hold, [firstByte, lastByte).
        const shownBlocks = new Map();
        let firstByte = 0;
        let lastByte = Infinity;

        // Where the view is along each axis, in pixels of the whole listing
        // laid out: the start of what is shown (offset), and where that lies
        // in the spacer (anchor), which is the same unless the mapping is
        // proportional; and the scroll position this view set last, whose
        // scroll event is its own.
        function axis(full, client) {
            const state = { offset: 0, anchor: 0, own: -1 };
            state.spacer = () => Math.min(full(), largestSpacer);
            state.last = () => Math.max(0, full() - client());
            state.lastScroll = () => Math.max(0, state.spacer() - client());
            state.scrollFor = (at) => (state.last() === 0 ? 0 : (at / state.last()) * state.lastScroll());
            state.offsetFor = (scroll) => (state.lastScroll() === 0 ? 0 : (scroll / state.lastScroll()) * state.last());
            state.proportional = () => full() > largestSpacer;
            return state;
        }
        const lineCount = () => lines.lines();
        const blockCount = () => Math.ceil(lineCount() / linesPerBlock);
        const down = axis(
            () => lineCount() * lineHeight + 2 * padding,
            () => element.clientHeight,
        );
        const across = axis(
            () => widest * advance + sidePadding,
            () => element.clientWidth,
        );

        // How far beyond the screen lines are laid out, above and below.
        const margin = () => Math.max(element.clientHeight, linesPerBlock * lineHeight);

        function measure() {
            const box = probeLine.getBoundingClientRect();
            const style = getComputedStyle(spacer);
            lineHeight = box.height || parseFloat(getComputedStyle(element).lineHeight) || 18;
            advance = box.width / 64 || 8;
            padding = parseFloat(style.paddingTop) || 0;
            leftPadding = parseFloat(style.paddingLeft) || 0;
            sidePadding = leftPadding + (parseFloat(style.paddingRight) || 0);
            lastMeasured = { lineHeight, padding, borders: element.offsetHeight - element.clientHeight };
        }

        function blockEnd(block) {
            if (block + 1 < lines.blocks()) {
                return lines.blockStarts()[block + 1];
            }
            return lines.done ? bytes.length : undefined;
        }

        // The end of the line that begins at `start`, before its newline.
        function lineEnd(start) {
            const end = bytes.indexOf(newline, start);
            return end < 0 ? bytes.length : end;
        }

        // The offset of line `line`, or the listing's length for the line
        // after the last.
        function lineStart(line) {
            if (line >= lineCount()) {
                return bytes.length;
            }
            let start = lines.blockStarts()[Math.floor(line / linesPerBlock)];
            for (let skip = line % linesPerBlock; skip > 0; skip -= 1) {
                start = lineEnd(start) + 1;
            }
            return start;
        }

        function findWidest() {
            if (widestKnown === lines.longestStart() + lines.longestLine() || lines.longestLine() === 0) {
                return;
            }
            widestKnown = lines.longestStart() + lines.longestLine();
            const start = lines.longestStart();
            const end = lineEnd(start);
            widest = shownText(bytes.subarray(start, end), shownCodePage).length;
            perByte = end > start ? widest / (end - start) : 1;
        }

        // The number of code units that bytes [start, at) show as; and the
        // last offset in [start, end] that ends a character, up to which the
        // bytes from `start` show as at most `units` code units.
        const unitsBetween = (start, at) => shownText(bytes.subarray(start, at), shownCodePage).length;
        function byteAtUnits(start, end, units) {
            let low = start;
            let high = end;
            while (low < high) {
                const middle = Math.ceil((low + high) / 2);
                if (unitsBetween(start, onCharacter(bytes, middle, end, shownCodePage)) <= units) {
                    low = middle;
                } else {
                    high = middle - 1;
                }
            }
            return onCharacter(bytes, low, end, shownCodePage);
        }

        // The text of a block, of the bytes of its lines laid out, and where
        // each line's text begins in it.
        function fill(block, shown) {
            if (shown.lines === undefined) {
                const first = lines.blockStarts()[block];
                const end = blockEnd(block);
                const starts = [first];
                for (
                    let at = bytes.indexOf(newline, first);
                    at >= 0 && at + 1 < end;
                    at = bytes.indexOf(newline, at + 1)
                ) {
                    starts.push(at + 1);
                }
                starts.push(end);
                shown.lines = starts;
            }
            const starts = shown.lines;
            const count = starts.length - 1;
            let text;
            const texts = new Array(count + 1);
            const slices = new Array(count);
            if (lastByte === Infinity) {
                text = shownText(bytes.subarray(starts[0], starts[count]), shownCodePage);
                // Where each line's text begins.
                let at = 0;
                for (let row = 0; row < count; row += 1) {
                    texts[row] = at;
                    slices[row] = starts[row];
                    const end = text.indexOf('\n', at);
                    at = end < 0 ? text.length : end + 1;
                }
                // A last line without a newline ends as if it had one.
                texts[count] = text.endsWith('\n') ? text.length : text.length + 1;
                shown.bytes = 0;
            } else {
                const parts = [];
                let at = 0;
                shown.bytes = 0;
                for (let row = 0; row < count; row += 1) {
                    const end = lineEnd(starts[row]);
                    const from = onCharacter(bytes, Math.min(end, starts[row] + firstByte), end, shownCodePage);
                    const to = onCharacter(bytes, Math.min(end, starts[row] + lastByte), end, shownCodePage);
                    const part = shownText(bytes.subarray(from, to), shownCodePage);
                    slices[row] = from;
                    texts[row] = at;
                    parts.push(part);
                    at += part.length + 1;
                    shown.bytes = Math.max(shown.bytes, to - from);
                }
                texts[count] = at;
                text = parts.join('\n') + '\n';
            }
            shown.texts = texts;
            shown.slices = slices;
            shown.element.textContent = text;
            shown.scale = undefined;
        }

        // The bytes of each line to lay out for what is shown.
        function bytesWanted() {
            if (widest <= wholeColumns) {
                return [0, Infinity];
            }
            const screen = Math.max(element.clientWidth / advance, 256);
            const from = ((across.offset - leftPadding) / advance - screen) / perByte;
            const to = ((across.offset - leftPadding + element.clientWidth) / advance + screen) / perByte;
            return [
                Math.max(0, Math.floor(from / sliceOfLine) * sliceOfLine),
                Math.ceil(to / sliceOfLine) * sliceOfLine,
            ];
        }

        // Where a block goes sideways. Its lines' bytes laid out are taken to
        // be as wide as the widest line's, a byte for a byte, but not all are
        // (escapes, a character from another font): a block of a slice of
        // its lines is placed so that the point as far across the view as
        // the view is across the listing lies where it should, which puts
        // the lines' starts at the start and their ends at the end.
        function leftOf(shown) {
            const begins = firstByte * perByte * advance;
            const at = across.anchor - across.offset + leftPadding + begins;
            if (lastByte === Infinity || shown.bytes === 0) {
                return at;
            }
            shown.scale ??= shown.element.getBoundingClientRect().width / (shown.bytes * perByte * advance) || 1;
            const fraction = across.last() === 0 ? 0 : across.offset / across.last();
            const point = across.offset + fraction * element.clientWidth - leftPadding;
            return at + (point - begins) * (1 - shown.scale);
        }

        // The spacer is as large as the listing, or as the largest allowed.
        function size() {
            findWidest();
            spacer.style.height = `${down.spacer()}px`;
            spacer.style.minWidth = `${across.spacer()}px`;
        }

        // Lays out the blocks from a screen above what is shown to a screen
        // below it, and only those, in the bytes of their lines near what is
        // shown.
        function render() {
            if (lineHeight === 0 || !awake || !element.isConnected) {
                return;
            }
            size();
            // The browser tells of a change of the selection a task later:
            // it is taken before blocks go, which moves it.
            if (selection !== undefined || spacer.contains(pageSelection().anchorNode)) {
                selectionMoved();
            }
            const screen = margin();
            const first = Math.max(0, Math.floor((down.offset - padding - screen) / lineHeight / linesPerBlock));
            const last = Math.min(
                blockCount() - 1,
                Math.floor((down.offset - padding + element.clientHeight + screen) / lineHeight / linesPerBlock),
            );
            let changed = false;
            const [from, to] = bytesWanted();
            if (from !== firstByte || to !== lastByte) {
                firstByte = from;
                lastByte = to;
                for (const [block, shown] of shownBlocks) {
                    if (block >= first && block <= last) {
                        fill(block, shown);
                    }
                }
                changed = true;
            }
            for (const [block, shown] of shownBlocks) {
                if (block < first || block > last) {
                    shown.element.remove();
                    shownBlocks.delete(block);
                    changed = true;
                }
            }
            for (let block = first; block <= last; block += 1) {
                let shown = shownBlocks.get(block);
                if (shown === undefined) {
                    if (blockEnd(block) === undefined) {
                        // Not all of its lines are known yet.
                        break;
                    }
                    shown = { element: document.createElement('div') };
                    shown.element.className = 'block';
                    shown.element.dataset.line = String(block * linesPerBlock);
                    fill(block, shown);
                    // Before the first block after it, so that the blocks
                    // stand in the listing's order.
                    let next = null;
                    for (const [other, { element: placed }] of shownBlocks) {
                        if (other > block && (next === null || Number(next.dataset.line) > other * linesPerBlock)) {
                            next = placed;
                        }
                    }
                    spacer.insertBefore(shown.element, next);
                    shownBlocks.set(block, shown);
                    changed = true;
                }
                shown.element.style.top = `${down.anchor - down.offset + padding + block * linesPerBlock * lineHeight}px`;
                shown.element.style.left = `${leftOf(shown)}px`;
            }
            if (changed && selection !== undefined) {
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

        // A scroll of the scroll bar, or one past what is laid out, goes
        // where the mapping places it, which puts the ends at the ends. Any
        // other (touch, the browser's find, a selection being drawn) moves
        // through the listing by its own distance, and once it ends the
        // scroll position is put back where the mapping has it.
        let onScrollBar = false;
        element.addEventListener('pointerdown', (event) => {
            onScrollBar = event.target === element && event.pointerType !== 'touch';
            if (onScrollBar) {
                addEventListener('pointerup', () => (onScrollBar = false), { once: true });
            }
        });
        /**
         * @param {ReturnType<typeof axis>} along
         * @param {number} scroll the scroll position along it now
         * @param {number} far a move farther than this goes by the mapping
         */
        function scrolled(along, scroll, far) {
            if (scroll !== along.own) {
                const moved = scroll - along.own;
                along.own = scroll;
                along.anchor = scroll;
                if (onScrollBar || Math.abs(moved) > far) {
                    along.offset = along.offsetFor(along.anchor);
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
        element.addEventListener('scrollend', () => {
            if (
                !onScrollBar &&
                (Math.abs(element.scrollTop - down.scrollFor(down.offset)) >= 1 ||
                    Math.abs(element.scrollLeft - across.scrollFor(across.offset)) >= 1)
            ) {
                moveTo(down.offset);
            }
        });

        const page = () => Math.max(1, Math.floor(element.clientHeight / lineHeight) - 1) * lineHeight;
        element.addEventListener('keydown', (event) => {
            if (event.altKey || lineHeight === 0) {
                return;
            }
            if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'a' && !event.shiftKey) {
                event.preventDefault();
                selectAll();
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
            if (Object.hasOwn(moves, event.key) && !(event.ctrlKey && event.key.startsWith('Arrow'))) {
                event.preventDefault();
                moveTo(...moves[event.key]());
            }
        });

        // The wheel moves the listing by its own distance, in lines and
        // columns, where the scroll bar's pixels would stand for many each;
        // at either end it is left to scroll the page.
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

        // The selection, as { anchor, focus }, each { line, at }, `at` the
        // offset of a byte in the line; the line after the last stands for
        // the listing's end. `drawn` is where the view last put the
        // browser's selection, in the same terms: an end of the browser's
        // selection still there is the held end, which may lie beyond what
        // is laid out.
        let selection;
        let drawn;

        // The point of the browser's selection in the view that stands for
        // a position, and the position that stands for a point.
        function pointOf({ line, at }) {
            const ordered = [...shownBlocks.keys()].sort((a, b) => a - b);
            if (ordered.length === 0) {
                return undefined;
            }
            const block = Math.floor(line / linesPerBlock);
            if (block < ordered[0]) {
                return { node: shownBlocks.get(ordered[0]).element.firstChild, offset: 0 };
            }
            const shown = shownBlocks.get(block);
            if (shown === undefined) {
                const lastText = shownBlocks.get(ordered[ordered.length - 1]).element.firstChild;
                return { node: lastText, offset: lastText.length };
            }
            const row = line % linesPerBlock;
            const begins = shown.texts[row];
            const length = shown.texts[row + 1] - begins - 1;
            const byte = shown.lines[row] + at;
            const slice = shown.slices[row];
            const units =
                byte <= slice ? 0 : unitsBetween(slice, Math.min(byte, lineEnd(slice), shown.lines[row] + lastByte));
            return { node: shown.element.firstChild, offset: begins + Math.min(units, length) };
        }
        function positionOf(node, offset) {
            if (!spacer.contains(node)) {
                return undefined;
            }
            let blockElement = node.nodeType === Node.TEXT_NODE ? node.parentElement : node;
            let at = node.nodeType === Node.TEXT_NODE ? offset : 0;
            if (blockElement === spacer) {
                // Between blocks: the start of the next, or the end of the last.
                const next = spacer.childNodes[offset];
                blockElement = next ?? spacer.lastChild;
                at = next ? 0 : (blockElement?.textContent.length ?? 0);
            } else if (node.nodeType !== Node.TEXT_NODE && offset > 0) {
                at = blockElement.textContent.length;
            }
            const block = Number(blockElement?.dataset?.line) / linesPerBlock;
            const shown = shownBlocks.get(block);
            if (shown === undefined) {
                return undefined;
            }
            let row = 0;
            while (row + 1 < shown.texts.length - 1 && shown.texts[row + 1] <= at) {
                row += 1;
            }
            if (row === shown.texts.length - 2 && at >= shown.texts[row + 1]) {
                return { line: block * linesPerBlock + row + 1, at: 0 };
            }
            const slice = shown.slices[row];
            const byte = byteAtUnits(slice, lineEnd(slice), at - shown.texts[row]);
            return { line: block * linesPerBlock + row, at: byte - shown.lines[row] };
        }
        const same = (a, b) => a !== undefined && b !== undefined && a.line === b.line && a.at === b.at;
        const before = (a, b) => a.line < b.line || (a.line === b.line && a.at < b.at);

        function drawSelection() {
            const ends = [pointOf(selection.anchor), pointOf(selection.focus)];
            const browser = pageSelection();
            if (
                ends[0] === undefined ||
                ends[1] === undefined ||
                (ends[0].node === ends[1].node && ends[0].offset === ends[1].offset)
            ) {
                // None of it is laid out.
                browser.removeAllRanges();
                drawn = 'hidden';
                return;
            }
            browser.setBaseAndExtent(ends[0].node, ends[0].offset, ends[1].node, ends[1].offset);
            drawn = {
                anchor: positionOf(browser.anchorNode, browser.anchorOffset),
                focus: positionOf(browser.focusNode, browser.focusOffset),
            };
        }

        function selectAll() {
            selection = { anchor: { line: 0, at: 0 }, focus: { line: lineCount(), at: 0 } };
            selecting.add(view);
            drawSelection();
        }

        // The browser's selection moved: an end of it that is not where the
        // view drew it is where the user put it.
        function selectionMoved() {
            const browser = pageSelection();
            if (browser.rangeCount === 0 && drawn === 'hidden') {
                return;
            }
            const anchor = positionOf(browser.anchorNode, browser.anchorOffset);
            const focus = positionOf(browser.focusNode, browser.focusOffset);
            if (anchor === undefined || focus === undefined || browser.isCollapsed) {
                selection = undefined;
                drawn = undefined;
                selecting.delete(view);
                return;
            }
            const held = selection ?? { anchor, focus };
            selection = {
                anchor: same(anchor, drawn?.anchor) ? held.anchor : anchor,
                focus: same(focus, drawn?.focus) ? held.focus : focus,
            };
            drawn = { anchor, focus };
            selecting.add(view);
        }

        // The offset in the listing of a position.
        function byteOf({ line, at }) {
            const start = lineStart(line);
            return line < lineCount() ? Math.min(start + at, lineEnd(start)) : start;
        }

        // The text of the listing between two offsets, as shown, whole lines
        // at a time, or undefined if it would be longer than copyLimit.
        function textBetween(from, to) {
            if ((to - from) / 4 > copyLimit) {
                return undefined;
            }
            const parts = [];
            let length = 0;
            for (let at = from; at < to;) {
                let next = Math.min(to, at + (1 << 20));
                if (next < to) {
                    next = Math.min(to, lineEnd(next) + 1);
                }
                const part = shownText(bytes.subarray(at, next), shownCodePage);
                length += part.length;
                if (length > copyLimit) {
                    return undefined;
                }
                parts.push(part);
                at = next;
            }
            return parts.join('');
        }

        const number = new Intl.NumberFormat('en');
        function copy(event) {
            selectionMoved();
            if (selection === undefined || event.clipboardData === null) {
                return;
            }
            const [start, end] = before(selection.focus, selection.anchor)
                ? [selection.focus, selection.anchor]
                : [selection.anchor, selection.focus];
            const text = textBetween(byteOf(start), byteOf(end));
            event.preventDefault();
            note?.remove();
            note = undefined;
            if (text === undefined) {
                note = document.createElement('p');
                note.className = 'listing-note';
                note.setAttribute('role', 'status');
                note.textContent =
                    `Nothing was copied: the selection holds more than ${number.format(copyLimit)} ` +
                    'characters, more than copy takes. The download above holds the whole listing.';
                element.after(note);
                return;
            }
            event.clipboardData.setData('text/plain', text);
        }

        // The view's size, and the font's, are followed once a frame, out of
        // the observer's callback: what changes sizes within it would be
        // seen again in the same frame. A change of the font keeps the line
        // on top where it is.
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
                const topLine = down.offset <= padding ? undefined : (down.offset - padding) / lineHeight;
                const leftColumn = across.offset <= leftPadding ? undefined : (across.offset - leftPadding) / advance;
                measure();
                moveTo(
                    topLine === undefined ? down.offset : padding + topLine * lineHeight,
                    leftColumn === undefined ? across.offset : leftPadding + leftColumn * advance,
                );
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
                awakeViews.add(view);
                delete element.dataset.asleep;
                element.style.height = '';
                element.append(probe, spacer);
                resized.observe(element);
                resized.observe(probeLine);
                // Laid out in the frame it wakes in, as the observer would
                // have it only in the next.
                measure();
                moveTo(down.offset, across.offset);
                // Awake, it may take another height, and move the views after it.
                checkNearScreen();
                return;
            }
            awakeViews.delete(view);
            resized.disconnect();
            if (selection !== undefined) {
                selectionMoved();
            }
            element.style.height = `${element.offsetHeight}px`;
            element.dataset.asleep = '';
            element.replaceChildren();
            for (const shown of shownBlocks.values()) {
                shown.element.remove();
            }
            shownBlocks.clear();
            if (selection !== undefined) {
                pageSelection().removeAllRanges();
                drawn = 'hidden';
            }
        }
        // Asleep from the start, as tall as it will be awake.
        element.dataset.asleep = '';
        if (lastMeasured !== undefined) {
            const height = lines.lines() * lastMeasured.lineHeight + 2 * lastMeasured.padding + lastMeasured.borders;
            element.style.height = `${height}px`;
        }

        let stopIndexing = () => {};
        function showIndexed() {
            element.dataset.lines = String(lineCount());
            element.dataset.state = lines.done ? 'shown' : 'indexing';
            if (lineHeight !== 0 && awake) {
                moveTo(down.offset);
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
                shown.element.remove();
            }
            shownBlocks.clear();
            widest = 0;
            widestKnown = -1;
            firstByte = 0;
            lastByte = Infinity;
            render();
        }

        function destroy() {
            stopIndexing();
            cancelAnimationFrame(frame);
            resized.disconnect();
            unwatch(view);
            selecting.delete(view);
            element.replaceChildren();
            note?.remove();
            shownBlocks.clear();
            bytes = new Uint8Array(0);
            lines = indexer(bytes);
        }

        const view = { element, setCodePage, destroy, selectionMoved, near, copy };
        views.set(element, view);
        watchNearScreen(view);
        return { element, setCodePage, destroy };
    }

    return { createListingView: listingView };
})();
