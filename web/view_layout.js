// Which blocks of a listing a view lays out, and where: the blocks from a
// screen above what is shown to a screen below it, each read for the
// columns of its lines near what is shown (view_blocks.js), over a spacer of
// the listing's size, or of the largest size allowed, whose scroll range
// then maps proportionally onto the listing (view_geometry.js); the sizes
// they are laid out by, measured from the font; and the listing's widest
// line in the code page shown, which sets the width laid out.
//
//   createLayout({ model, element, spacer, origin, gutter, probe, probeLines, unreadable, laidOut })
//       -> { sizes, down, across, shownBlocks, moveTo(top, left), showLine(line), render(), ... }
//
// The blocks stand in one box (`origin`) placed near what is shown, each
// below the one before it, so that no rounding of coordinates millions of
// pixels down moves one against another; of a block of slices of its
// lines, each slice is placed by the columns of its own line before it.
// The gutter (view_gutter.js) numbers the lines of the blocks laid out.
// `laidOut()` is told whenever blocks were laid out or let go.

import { linesPerBlock } from './listing_index.js';
import { fillBlock, placeRows, readBlock, wholeColumns } from './view_blocks.js';
import { axis, measure } from './view_geometry.js';

// The measures last taken, by which a view not yet awake takes its height.
/** @type {import('./view_geometry.js').Measures | undefined} */
let lastMeasured;

/**
 * @param {{ model: ReturnType<typeof import('./listing_model.js').createListingModel>, element: HTMLElement,
 *     spacer: HTMLElement, origin: HTMLElement, gutter: ReturnType<typeof import('./view_gutter.js').createGutter>,
 *     probe: HTMLElement, probeLines: HTMLElement,
 *     unreadable: (error: any) => void, laidOut: () => void }} parts
 */
export function createLayout({ model, element, spacer, origin, gutter, probe, probeLines, unreadable, laidOut }) {
    // Measured once the element is on the page.
    const sizes = { lineHeight: 0, advance: 0, padding: 0, gutterWidth: 0, leftPadding: 0, sidePadding: 0 };
    // The widest line in the code page shown, in columns and bytes, as last
    // known, and as many columns a byte of it: the bytes of each line laid
    // out sideways go by its own columns a byte.
    let widest = 0;
    let perByte = 1;
    let widestKnown;

    const lineCount = () => model.lineCount();
    const blockCount = () => Math.ceil(lineCount() / linesPerBlock);
    const down = axis(
        () => lineCount() * sizes.lineHeight + 2 * sizes.padding,
        () => element.clientHeight,
    );
    const across = axis(
        () => widest * sizes.advance + sizes.sidePadding,
        () => element.clientWidth,
    );
    gutter.size(lineCount());

    // The blocks laid out, by number (view_blocks.js says what each holds);
    // the blocks being read, each by what it is read for; the columns of
    // each line to lay out [firstColumn, lastColumn); the first block laid
    // out, at the origin's top; and whether the view is awake, near the
    // screen, as only then it lays out anything.
    /** @type {Map<number, any>} */
    const shownBlocks = new Map();
    /** @type {Map<number, any>} */
    const reading = new Map();
    let firstColumn = 0;
    let lastColumn = Infinity;
    let originBlock = 0;
    let awake = false;
    // A line to show at the top once the view is first measured.
    /** @type {number | undefined} */
    let lineWanted;

    // How far beyond the screen lines are laid out, above and below.
    const margin = () => Math.max(element.clientHeight, 400);

    // Measures the font again; the slices laid out are placed anew where
    // the width of a character changed, as their places go by it.
    function measureFont() {
        const before = sizes.advance;
        const measures = measure({ element, spacer, probe, lines: probeLines, gutter: gutter.element });
        ({
            lineHeight: sizes.lineHeight,
            advance: sizes.advance,
            padding: sizes.padding,
            gutterWidth: sizes.gutterWidth,
            leftPadding: sizes.leftPadding,
            sidePadding: sizes.sidePadding,
        } = measures);
        lastMeasured = measures;
        element.dataset.advance = String(sizes.advance);
        element.dataset.lineHeight = String(sizes.lineHeight);
        if (sizes.advance !== before) {
            for (const shown of shownBlocks.values()) {
                if (shown.whole === undefined && shown.texts !== undefined) {
                    fillBlock(shown, model.state.codePage);
                }
            }
        }
        if (lineWanted !== undefined) {
            down.offset = sizes.padding + lineWanted * sizes.lineHeight;
            lineWanted = undefined;
        }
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
                const byteShown = Math.max(0, across.offset - sizes.leftPadding) / sizes.advance / perByte;
                widest = columns;
                perByte = bytes > 0 ? columns / bytes : 1;
                widestKnown = wanted;
                if (across.offset > 0) {
                    moveTo(down.offset, atEnd ? Infinity : sizes.leftPadding + byteShown * perByte * sizes.advance);
                } else {
                    render();
                }
            }, unreadable);
        }
        return widestKnown !== undefined;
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
        readBlock(model, block, range).then((got) => {
            if (reading.get(block) !== token) {
                return;
            }
            reading.delete(block);
            let placed = shownBlocks.get(block);
            if (placed === undefined) {
                placed = { element: document.createElement('div') };
                placed.element.className = 'block';
                placed.element.dataset.line = String(block * linesPerBlock);
                // Before the first block after it, so that the blocks stand
                // in the listing's order.
                let next = null;
                let nextBlock = Infinity;
                for (const [other, shownOther] of shownBlocks) {
                    if (other > block && other < nextBlock) {
                        next = shownOther.element;
                        nextBlock = other;
                    }
                }
                origin.insertBefore(placed.element, next);
                shownBlocks.set(block, placed);
            }
            Object.assign(placed, got, token);
            fillBlock(placed, model.state.codePage);
            render(true);
        }, unreadable);
    }

    // The columns of each line to lay out for what is shown.
    function columnsWanted() {
        if (widest <= wholeColumns) {
            return [0, Infinity];
        }
        const screen = Math.max(element.clientWidth / sizes.advance, 256);
        const from = (across.offset - sizes.leftPadding) / sizes.advance - screen;
        const to = (across.offset - sizes.leftPadding + element.clientWidth) / sizes.advance + screen;
        // In steps of a screen, so that a small move reads nothing again.
        const step = 2 * screen;
        return [Math.max(0, Math.floor(from / step) * step), Math.ceil(to / step) * step];
    }

    // The spacer is as large as the listing, or as the largest allowed.
    function size() {
        spacer.style.height = `${down.spacer()}px`;
        spacer.style.minWidth = `${across.spacer()}px`;
    }

    const blockHeight = () => linesPerBlock * sizes.lineHeight;
    // Lays out the blocks from a screen above what is shown to a screen
    // below it, and only those, in the columns of their lines near what is
    // shown, as they are read; `changed` if a block was laid out since.
    function render(changed = false) {
        if (sizes.lineHeight === 0 || !awake || !element.isConnected || !findWidest()) {
            return;
        }
        if (gutter.size(lineCount())) {
            // A number of more digits: the lines begin farther right.
            measureFont();
        }
        size();
        const screen = margin();
        const first = Math.max(0, Math.floor((down.offset - sizes.padding - screen) / blockHeight()));
        const last = Math.min(
            blockCount() - 1,
            Math.floor((down.offset - sizes.padding + element.clientHeight + screen) / blockHeight()),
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
        origin.style.top = `${down.anchor - down.offset + sizes.padding + first * blockHeight()}px`;
        origin.style.left = `${across.anchor - across.offset + sizes.leftPadding + firstColumn * sizes.advance}px`;
        const place = { advance: sizes.advance, leftPadding: sizes.leftPadding, across, width: element.clientWidth };
        let numbered = first;
        for (let block = first; block <= last; block += 1) {
            if (model.blockEnd(block) === undefined) {
                // Not all of its lines are known yet.
                break;
            }
            numbered = block + 1;
            request(block);
            const shown = shownBlocks.get(block);
            if (shown !== undefined) {
                shown.element.style.top = `${(block - first) * blockHeight()}px`;
                shown.element.style.left = `${(shown.range[0] - firstColumn) * sizes.advance}px`;
                placeRows(shown, place);
            }
        }
        gutter.show(
            first * linesPerBlock,
            Math.min(lineCount(), numbered * linesPerBlock),
            down.anchor - down.offset + first * blockHeight(),
        );
        if (changed) {
            laidOut();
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

    // A page's height, for Page Up and Down: the lines that fit but one.
    const page = () => Math.max(1, Math.floor(element.clientHeight / sizes.lineHeight) - 1) * sizes.lineHeight;

    // Lets go of every block laid out or being read.
    function forget() {
        for (const shown of shownBlocks.values()) {
            shown.element.remove();
        }
        shownBlocks.clear();
        reading.clear();
    }

    return {
        sizes,
        down,
        across,
        shownBlocks,
        lineCount,
        margin,
        page,
        pageLines: () => Math.round(page() / sizes.lineHeight),
        /** The first line wholly shown. */
        topLine: () => Math.max(0, Math.ceil((down.offset - sizes.padding) / sizes.lineHeight)),
        /** The first block laid out, at the origin's top. */
        originBlock: () => originBlock,
        /** As many columns a byte of the widest line. */
        perByte: () => perByte,
        measureFont,
        render,
        moveTo,
        /**
         * Shows the line (counted from 0) at the top, or the listing's last
         * screen for one of its last lines; where the view is sideways stays.
         * @param {number} line
         */
        showLine(line) {
            if (sizes.lineHeight === 0) {
                lineWanted = line;
            } else {
                moveTo(sizes.padding + line * sizes.lineHeight);
            }
        },
        isAwake: () => awake,
        /** @param {boolean} isAwake whether the view is awake now */
        setAwake(isAwake) {
            awake = isAwake;
        },
        /** The height of the view as the measures last taken make it, if any were. */
        heightAsleep: () =>
            lastMeasured && lineCount() * lastMeasured.lineHeight + 2 * lastMeasured.padding + lastMeasured.borders,
        /**
         * A block of whole lines holds its bytes and is shown in the new code
         * page at once; one of slices of its lines stands as it is until
         * read again.
         * @param {string} codePage
         */
        codePageChanged(codePage) {
            reading.clear();
            for (const shown of shownBlocks.values()) {
                if (shown.whole !== undefined) {
                    shown.codePage = codePage;
                    fillBlock(shown, codePage);
                }
            }
        },
        forget,
    };
}

/** @typedef {ReturnType<typeof createLayout>} Layout */
