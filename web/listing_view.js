// The view of one listing on the page.
//
//   createListingView(listing, { label, codePage, index })
//       -> { element, setCodePage(codePage), destroy() }
//
// `listing` is a Blob, or the bytes themselves (a Uint8Array), kept as they
// are; the view reads from it only what it lays out or copies, as it needs
// it, so that the page holds a listing once, as the Blob its download links
// to. `label` names the view for screen readers; `codePage` is an id of
// codePages (code_pages.js), whose shownText decodes what is shown.
// `element` is put on the page by the caller; destroy() lets go of
// everything the view holds. The element's
// data-lines is the number of lines known, and its data-state 'indexing'
// until they all are, then 'shown'.
//
// `index` is the listing's index (indexListing of listing_index.js), whose
// longestStart the view takes for the widest line; without it,
// createListingView indexes the listing itself, a slice at a time. A block
// is laid out once its bytes are read, and only the blocks laid out hold
// any.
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
// Copy must give its text at once, and the listing is read only in time:
// the selection's text is read whenever the selection changes, and a copy
// made before it is in hands the browser's clipboard a promise of it, or,
// in a browser that takes none, puts nothing on the clipboard and says so.
// A view farther than a screen from the screen lays out nothing at all.

import { pieceEnd, shownText } from './code_pages.js';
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
    // in whole lines; a wider one in slices of its lines' bytes, of about
    // this many columns each (a power of two bytes, the fewer the more
    // columns a byte shows as), from the whole slices that cover a screen's
    // width on either side of what is shown: what a browser lays out again
    // as the code page changes stays small.
    const wholeColumns = 4096;
    const sliceOfLine = 1024;
    // What is shown of many bytes at once (the widest line, to measure it; a
    // selection, to copy it) is made in pieces of this many bytes, a task
    // each.
    const piece = 1 << 16;

    // The most UTF-16 code units that copy puts on the clipboard: 64 MiB of
    // text in memory.
    const copyLimit = 32 << 20;

    // A task of its own: a message to oneself is the quickest way to yield
    // to the page, where bytes already in memory are read in no time.
    const nextTask = () =>
        /** @type {Promise<void>} */ (
            new Promise((done) => {
                const channel = new MessageChannel();
                channel.port1.onmessage = () => {
                    channel.port1.close();
                    done();
                };
                channel.port2.postMessage(null);
            })
        );

    // A character of UTF-8 is laid out, selected and copied whole: an offset
    // within a line that falls inside one is moved on to the next byte that
    // begins a character, from which the rest of the line decodes as it
    // does within the line. `bytes` are those of the listing from `base`.
    function onCharacter(bytes, base, at, end, codePage) {
        while (codePage === 'utf-8' && at < end && (bytes[at - base] & 0xc0) === 0x80) {
            at += 1;
        }
        return at;
    }

    // The text that bytes show as, made a piece a task, or undefined once it
    // is longer than `limit` code units (copyLimit, for a copy). A byte shows
    // as one code unit at least, in UTF-8 as a third of one, so that a
    // selection of more bytes is known to be too long for copy unread.
    const tooLong = (bytes, codePage) => bytes > copyLimit * (codePage === 'utf-8' ? 3 : 1);
    async function decoded(bytes, codePage, limit = copyLimit) {
        const parts = [];
        let length = 0;
        for (let at = 0; at < bytes.length;) {
            const next = pieceEnd(bytes, at + piece, codePage);
            const part = shownText(bytes.subarray(at, next), codePage);
            length += part.length;
            if (length > limit) {
                return undefined;
            }
            parts.push(part);
            at = next;
            if (at < bytes.length) {
                await nextTask();
            }
        }
        return parts.join('');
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

    function listingView(listing, { label, codePage, index }) {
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
        // Says why copy put nothing on the clipboard, or that the listing
        // could not be read back.
        let note;
        function showNote(text) {
            note?.remove();
            note = document.createElement('p');
            note.className = 'listing-note';
            note.setAttribute('role', 'status');
            note.textContent = text;
            element.after(note);
        }
        const unreadable = (error) =>
            showNote(`The listing could not be read back to be shown: ${String(error?.message ?? error)}`);

        // Bytes [from, to) of the listing, read.
        let source = listing;
        let total = source instanceof Blob ? source.size : source.length;
        async function read(from, to) {
            const held = source;
            return held instanceof Blob
                ? new Uint8Array(await held.slice(from, to).arrayBuffer())
                : held.subarray(from, to);
        }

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
            : indexer(total);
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
        let widestKnown;
        let widestRead;
        // The blocks laid out, by number, each { element, lines: the offsets
        // of its lines and of its end, ends: where each line ends before its
        // newline, rows: each line's bytes laid out { from, to, bytes },
        // range and codePage: what they were read and laid out for (the
        // bytes of each line, the code page), texts: where each line's
        // text begins in the block's }; the blocks being read, each by what
        // it is read for; and the bytes of each line to lay out,
        // [firstByte, lastByte).
        const shownBlocks = new Map();
        const reading = new Map();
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
            return lines.done ? total : undefined;
        }

        // The widest line is read once for each code page, and again when
        // indexing finds a longer line; until it is first known nothing is
        // laid out, and the width last known stays meanwhile. Whether it is
        // known, after starting to read it if it is not.
        function findWidest() {
            if (lines.longestLine() === 0) {
                return true;
            }
            const wanted = `${lines.longestStart()} ${lines.longestLine()} ${shownCodePage}`;
            if (widestKnown !== wanted && widestRead !== wanted) {
                widestRead = wanted;
                const start = lines.longestStart();
                const codePageRead = shownCodePage;
                read(start, start + lines.longestLine()).then(async (bytes) => {
                    const end =
                        bytes.length > 0 && bytes[bytes.length - 1] === newline ? bytes.length - 1 : bytes.length;
                    // The line may run to millions of characters.
                    const shown = await decoded(bytes.subarray(0, end), codePageRead, Infinity);
                    if (widestRead !== wanted) {
                        return;
                    }
                    // As the width changes with the code page or a longer
                    // line, a view at the lines' end stays at their end, and
                    // any other keeps the byte shown at its start there.
                    const atEnd = across.offset > 0 && across.offset >= across.last() - 1;
                    const byteShown = Math.max(0, across.offset - leftPadding) / advance / perByte;
                    widest = /** @type {string} */ (shown).length;
                    perByte = end > 0 ? widest / end : 1;
                    widestKnown = wanted;
                    widestRead = undefined;
                    if (across.offset > 0) {
                        moveTo(down.offset, atEnd ? Infinity : leftPadding + byteShown * perByte * advance);
                    } else {
                        render();
                    }
                }, unreadable);
            }
            return widestKnown !== undefined;
        }

        // The number of code units that the bytes of a line laid out show as
        // up to `at`; and the last offset in it that ends a character, up to
        // which its bytes show as at most `units` code units.
        const unitsBetween = ({ from, bytes }, at) => shownText(bytes.subarray(0, at - from), shownCodePage).length;
        function byteAtUnits(row, units) {
            const { from, to, bytes } = row;
            let low = from;
            let high = to;
            while (low < high) {
                const middle = Math.ceil((low + high) / 2);
                if (unitsBetween(row, onCharacter(bytes, from, middle, to, shownCodePage)) <= units) {
                    low = middle;
                } else {
                    high = middle - 1;
                }
            }
            return onCharacter(bytes, from, low, to, shownCodePage);
        }

        // Where the lines of bytes [first, end) of the listing begin, the end
        // last, and where each ends before its newline; `bytes` are those
        // bytes, or the lines are read a slice at a time.
        async function linesOf(first, end, bytes) {
            const starts = [first];
            const ends = [];
            for (let at = first; at < end; at += sliceBytes) {
                const slice = bytes === undefined ? await read(at, Math.min(end, at + sliceBytes)) : bytes;
                for (let found = slice.indexOf(newline); found >= 0; found = slice.indexOf(newline, found + 1)) {
                    ends.push(at + found);
                    if (at + found + 1 < end) {
                        starts.push(at + found + 1);
                    }
                }
                if (bytes !== undefined) {
                    break;
                }
            }
            if (ends.length < starts.length) {
                ends.push(end);
            }
            starts.push(end);
            return { lines: starts, ends };
        }

        // Reads what a block lays out of its lines: the whole block, or of
        // each line the bytes [from, to) from its start, and where its lines
        // begin and end unless they are known.
        async function readBlock(block, range, known) {
            const [from, to] = range;
            const first = lines.blockStarts()[block];
            const end = /** @type {number} */ (blockEnd(block));
            if (to === Infinity) {
                const bytes = await read(first, end);
                const found = await linesOf(first, end, bytes);
                const rows = found.lines.slice(0, -1).map((start, row) => ({
                    from: start,
                    to: found.ends[row],
                    bytes: bytes.subarray(start - first, found.ends[row] - first),
                }));
                return { ...found, rows, whole: bytes };
            }
            const found = known ?? (await linesOf(first, end));
            const codePageRead = shownCodePage;
            const rows = await Promise.all(
                found.ends.map(async (lineEnd, row) => {
                    const start = found.lines[row];
                    const begin = Math.min(lineEnd, start + from);
                    const stop = Math.min(lineEnd, start + to);
                    // A character cut at either end is taken whole, from the
                    // bytes read past it.
                    const past = Math.min(lineEnd, stop + 3);
                    const bytes = await read(begin, past);
                    const rowFrom = onCharacter(bytes, begin, begin, past, codePageRead);
                    const rowTo = onCharacter(bytes, begin, stop, past, codePageRead);
                    return { from: rowFrom, to: rowTo, bytes: bytes.subarray(rowFrom - begin, rowTo - begin) };
                }),
            );
            return { ...found, rows, whole: undefined };
        }

        // The text of a block, of the bytes of its lines read, and where
        // each line's text begins in it.
        function fill(shown) {
            const starts = shown.lines;
            const count = starts.length - 1;
            let text;
            const texts = new Array(count + 1);
            if (shown.whole !== undefined) {
                text = shownText(shown.whole, shownCodePage);
                // Where each line's text begins.
                let at = 0;
                for (let row = 0; row < count; row += 1) {
                    texts[row] = at;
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
                    const { from, to, bytes } = shown.rows[row];
                    const part = shownText(bytes, shownCodePage);
                    texts[row] = at;
                    parts.push(part);
                    at += part.length + 1;
                    shown.bytes = Math.max(shown.bytes, to - from);
                }
                texts[count] = at;
                text = parts.join('\n') + '\n';
            }
            shown.texts = texts;
            shown.element.textContent = text;
            shown.scale = undefined;
        }

        // Reads a block for the bytes of its lines wanted now, unless it is
        // read for them already, and lays it out once read, if it is still
        // wanted then; a block laid out stays as it is until then.
        function request(block) {
            const range = [firstByte, lastByte];
            const shown = shownBlocks.get(block);
            if (
                shown !== undefined &&
                shown.codePage === shownCodePage &&
                shown.range[0] === range[0] &&
                shown.range[1] === range[1]
            ) {
                reading.delete(block);
                return;
            }
            const going = reading.get(block);
            if (going !== undefined && going.range[0] === range[0] && going.range[1] === range[1]) {
                return;
            }
            const token = { range, codePage: shownCodePage };
            reading.set(block, token);
            readBlock(block, range, shown && { lines: shown.lines, ends: shown.ends }).then((got) => {
                if (reading.get(block) !== token) {
                    return;
                }
                reading.delete(block);
                let laidOut = shownBlocks.get(block);
                if (laidOut === undefined) {
                    laidOut = { element: document.createElement('div') };
                    laidOut.element.className = 'block';
                    laidOut.element.dataset.line = String(block * linesPerBlock);
                    // Before the first block after it, so that the blocks
                    // stand in the listing's order.
                    let next = null;
                    for (const [other, { element: placed }] of shownBlocks) {
                        if (other > block && (next === null || Number(next.dataset.line) > other * linesPerBlock)) {
                            next = placed;
                        }
                    }
                    spacer.insertBefore(laidOut.element, next);
                    shownBlocks.set(block, laidOut);
                }
                Object.assign(laidOut, got, token);
                // Measured (leftOf) at the start of the spacer, not where its
                // last bytes stood, which may lie past the coordinates an
                // engine lays out.
                laidOut.element.style.left = '0';
                fill(laidOut);
                render(true);
            }, unreadable);
        }

        // The bytes of each line to lay out for what is shown.
        function bytesWanted() {
            if (widest <= wholeColumns) {
                return [0, Infinity];
            }
            const screen = Math.max(element.clientWidth / advance, 256);
            const from = ((across.offset - leftPadding) / advance - screen) / perByte;
            const to = ((across.offset - leftPadding + element.clientWidth) / advance + screen) / perByte;
            const slice = 2 ** Math.max(6, Math.round(Math.log2(sliceOfLine / perByte)));
            return [Math.max(0, Math.floor(from / slice) * slice), Math.ceil(to / slice) * slice];
        }

        // Where a block goes sideways. Its lines' bytes laid out are taken to
        // be as wide as the widest line's, a byte for a byte, but not all are
        // (escapes, a character from another font): a block of a slice of
        // its lines is placed so that the point as far across the view as
        // the view is across the listing lies where it should, which puts
        // the lines' starts at the start and their ends at the end.
        function leftOf(shown) {
            const begins = shown.range[0] * perByte * advance;
            const at = across.anchor - across.offset + leftPadding + begins;
            if (shown.range[1] === Infinity || shown.bytes === 0) {
                return at;
            }
            shown.scale ??= shown.element.getBoundingClientRect().width / (shown.bytes * perByte * advance) || 1;
            const fraction = across.last() === 0 ? 0 : across.offset / across.last();
            const point = across.offset + fraction * element.clientWidth - leftPadding;
            return at + (point - begins) * (1 - shown.scale);
        }

        // The spacer is as large as the listing, or as the largest allowed.
        function size() {
            spacer.style.height = `${down.spacer()}px`;
            spacer.style.minWidth = `${across.spacer()}px`;
        }

        // Lays out the blocks from a screen above what is shown to a screen
        // below it, and only those, in the bytes of their lines near what is
        // shown, as they are read; `changed` if a block was laid out since.
        function render(changed = false) {
            if (lineHeight === 0 || !awake || !element.isConnected || !findWidest()) {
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
            [firstByte, lastByte] = bytesWanted();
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
            for (let block = first; block <= last; block += 1) {
                if (blockEnd(block) === undefined) {
                    // Not all of its lines are known yet.
                    break;
                }
                request(block);
                const shown = shownBlocks.get(block);
                if (shown === undefined) {
                    continue;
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

        // The selection, as { anchor, focus }, each { line, at, byte }, `at`
        // the offset of a byte in the line and `byte` its offset in the
        // listing; the line after the last stands for the listing's end. `drawn` is where the view last put the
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
                // Not laid out, or not yet read: the start of the next laid out.
                const next = ordered.find((other) => other > block);
                if (next !== undefined) {
                    return { node: shownBlocks.get(next).element.firstChild, offset: 0 };
                }
                const lastText = shownBlocks.get(ordered[ordered.length - 1]).element.firstChild;
                return { node: lastText, offset: lastText.length };
            }
            const row = line % linesPerBlock;
            const begins = shown.texts[row];
            const length = shown.texts[row + 1] - begins - 1;
            const byte = shown.lines[row] + at;
            const laidOut = shown.rows[row];
            const units = byte <= laidOut.from ? 0 : unitsBetween(laidOut, Math.min(byte, laidOut.to));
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
                return { line: block * linesPerBlock + row + 1, at: 0, byte: shown.lines[row + 1] };
            }
            const byte = byteAtUnits(shown.rows[row], at - shown.texts[row]);
            return { line: block * linesPerBlock + row, at: byte - shown.lines[row], byte };
        }
        const same = (a, b) => a !== undefined && b !== undefined && a.line === b.line && a.at === b.at;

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
            selection = { anchor: { line: 0, at: 0, byte: 0 }, focus: { line: lineCount(), at: 0, byte: total } };
            selecting.add(view);
            drawSelection();
            readSelection();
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
                readSelection();
                return;
            }
            const held = selection ?? { anchor, focus };
            selection = {
                anchor: same(anchor, drawn?.anchor) ? held.anchor : anchor,
                focus: same(focus, drawn?.focus) ? held.focus : focus,
            };
            drawn = { anchor, focus };
            selecting.add(view);
            readSelection();
        }

        // The text of the selection, as it is read for copy: { from, to,
        // codePage, ready, text, read, settle }, text undefined if longer
        // than copyLimit, read a promise of it, which settle gives (with
        // undefined for a selection left unread). One read goes on at a
        // time, and then reads the selection as it is by its end, if it
        // moved meanwhile.
        let selected;
        let readingSelected;
        const number = new Intl.NumberFormat('en');
        const waitingText =
            'Nothing was copied: the selection is still being read from the listing. Copy it again in a moment.';
        const tooLongText =
            `Nothing was copied: the selection holds more than ${number.format(copyLimit)} ` +
            'characters, more than copy takes. The download above holds the whole listing.';
        async function readSelected() {
            try {
                while (selected !== undefined && !selected.ready) {
                    const wanted = selected;
                    readingSelected = wanted;
                    const text = tooLong(wanted.to - wanted.from, wanted.codePage)
                        ? undefined
                        : await decoded(await read(wanted.from, wanted.to), wanted.codePage);
                    wanted.settle(text);
                    if (selected === wanted) {
                        selected.text = text;
                        selected.ready = true;
                        if (note?.textContent === waitingText) {
                            note.textContent = 'The selection is read: copy it again to put it on the clipboard.';
                        }
                    }
                }
            } catch (error) {
                readingSelected?.settle(undefined);
                unreadable(error);
            } finally {
                readingSelected = undefined;
            }
        }
        function readSelection() {
            const [from, to] =
                selection === undefined ? [] : [selection.anchor.byte, selection.focus.byte].sort((a, b) => a - b);
            if (selected?.from === from && selected?.to === to && selected?.codePage === shownCodePage) {
                return;
            }
            // A selection left before its read began is never read.
            if (selected !== undefined && selected !== readingSelected && !selected.ready) {
                selected.settle(undefined);
            }
            if (from === undefined || to === undefined) {
                selected = undefined;
                return;
            }
            /** @type {(text: string | undefined) => void} */
            let settle = () => {};
            const textRead = new Promise((resolve) => (settle = resolve));
            selected = { from, to, codePage: shownCodePage, ready: false, text: undefined, read: textRead, settle };
            if (readingSelected === undefined) {
                readSelected();
            }
        }

        // A copy made before the selection's text is read goes on the
        // clipboard once it is, where the browser takes a promise of it;
        // elsewhere, or should the browser refuse, the view says why nothing
        // was copied.
        function copyOnceRead(wanted) {
            const write = navigator.clipboard?.write;
            if (typeof ClipboardItem !== 'function' || typeof write !== 'function') {
                showNote(waitingText);
                return;
            }
            const blob = wanted.read.then((/** @type {string | undefined} */ text) => {
                if (text === undefined) {
                    throw new RangeError('the selection was not read');
                }
                return new Blob([text], { type: 'text/plain' });
            });
            // A promise left unhandled would be reported once it fails.
            blob.catch(() => {});
            write.call(navigator.clipboard, [new ClipboardItem({ 'text/plain': blob })]).catch(() => {
                showNote(wanted.ready && wanted.text === undefined ? tooLongText : waitingText);
            });
        }

        function copy(event) {
            selectionMoved();
            if (selection === undefined || event.clipboardData === null) {
                return;
            }
            event.preventDefault();
            note?.remove();
            note = undefined;
            if (!selected.ready) {
                copyOnceRead(selected);
            } else if (selected.text === undefined) {
                showNote(tooLongText);
            } else {
                event.clipboardData.setData('text/plain', selected.text);
            }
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
            reading.clear();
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
            let indexing = true;
            stopIndexing = () => (indexing = false);
            (async () => {
                for (let at = 0; at < total; at += sliceBytes) {
                    const slice = await read(at, Math.min(total, at + sliceBytes));
                    if (!indexing) {
                        return;
                    }
                    lines.scan(slice);
                    showIndexed();
                    await nextTask();
                }
            })().catch(unreadable);
        }
        showIndexed();

        function setCodePage(newCodePage) {
            if (selection !== undefined || spacer.contains(pageSelection().anchorNode)) {
                selectionMoved();
            }
            shownCodePage = newCodePage;
            // A block of whole lines holds its bytes and is shown in this
            // code page at once; one of parts of its lines stands as it is
            // until read again, for which its lines are known already.
            reading.clear();
            for (const shown of shownBlocks.values()) {
                if (shown.whole !== undefined) {
                    shown.codePage = shownCodePage;
                    fill(shown);
                }
            }
            if (selection !== undefined && shownBlocks.size > 0) {
                drawSelection();
            }
            // The width of the last code page stands until this one's is
            // read, and the view then stays where it is in the lines.
            widestKnown = undefined;
            widestRead = undefined;
            readSelection();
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
            reading.clear();
            selected = undefined;
            source = new Uint8Array(0);
            total = 0;
            lines = indexer(0);
        }

        const view = { element, setCodePage, destroy, selectionMoved, near, copy };
        views.set(element, view);
        watchNearScreen(view);
        return { element, setCodePage, destroy };
    }

    return { createListingView: listingView };
})();
