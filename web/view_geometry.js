// The sizes a listing's view lays out by, measured from the font as the
// page has it, and the mapping of a scroll range onto the whole listing.
//
// A listing may have tens of millions of lines, and a line millions of
// characters, more than the tallest or widest element a browser lays out:
// the view's spacer is never larger than largestSpacer, and a scroll range
// over it then maps proportionally onto the listing laid out.

import { linesPerBlock } from './listing_index.js';

// Well inside every browser's largest element size (about 17.9 million
// pixels in Firefox).
export const largestSpacer = 15e6;

// The probe is as many lines as a block of the listing has (page.css), the
// first of this many characters: its height is a block's, however an engine
// rounds each line.
const probeColumns = 64;

/**
 * The probe, which the view puts in its element: lines of digits (the
 * style's text, which neither find nor a selection takes), as wide as their
 * characters, so that it has the width of those characters.
 */
export function makeProbe() {
    const probe = document.createElement('div');
    probe.className = 'listing-probe';
    probe.setAttribute('aria-hidden', 'true');
    const lines = document.createElement('div');
    probe.append(lines);
    return { probe, lines };
}

/**
 * The sizes, in pixels: a line's height, a character's width, the padding
 * above and below the lines, the gutter's width, where the lines' first
 * column begins and the width beside the lines on either side, and the
 * view's borders.
 * @typedef {{ lineHeight: number, advance: number, padding: number, gutterWidth: number, leftPadding: number,
 *     sidePadding: number, borders: number }} Measures
 */

/**
 * Measures the font where the view shows its lines: the probe is moved to
 * what is shown first, as a box millions of pixels away is placed, and so
 * measured, to a coarser pixel. The lines begin past the gutter of line
 * numbers and its margin.
 * @param {{ element: HTMLElement, spacer: HTMLElement, probe: HTMLElement, lines: HTMLElement,
 *     gutter: HTMLElement }} parts
 * @returns {Measures}
 */
export function measure({ element, spacer, probe, lines, gutter }) {
    probe.style.top = `${element.scrollTop}px`;
    probe.style.left = `${element.scrollLeft}px`;
    const box = lines.getBoundingClientRect();
    const style = getComputedStyle(spacer);
    const gutterWidth = gutter.getBoundingClientRect().width;
    const leftPadding =
        (parseFloat(style.paddingLeft) || 0) + gutterWidth + (parseFloat(getComputedStyle(gutter).marginRight) || 0);
    return {
        lineHeight: box.height / linesPerBlock || parseFloat(getComputedStyle(element).lineHeight) || 18,
        advance: box.width / probeColumns || 8,
        padding: parseFloat(style.paddingTop) || 0,
        gutterWidth,
        leftPadding,
        sidePadding: leftPadding + (parseFloat(style.paddingRight) || 0),
        borders: element.offsetHeight - element.clientHeight,
    };
}

/**
 * Where the view is along one axis, in pixels of the whole listing laid out:
 * the start of what is shown (offset), and where that lies in the spacer
 * (anchor), which is the same unless the mapping is proportional; and the
 * scroll position the view set last (own), whose scroll event is its own.
 * @param {() => number} full the listing's size laid out along the axis
 * @param {() => number} client the view's size along it
 */
export function axis(full, client) {
    const spacer = () => Math.min(full(), largestSpacer);
    const last = () => Math.max(0, full() - client());
    const lastScroll = () => Math.max(0, spacer() - client());
    return {
        offset: 0,
        anchor: 0,
        own: -1,
        spacer,
        last,
        lastScroll,
        /** @param {number} at */
        scrollFor: (at) => (last() === 0 ? 0 : (at / last()) * lastScroll()),
        /** @param {number} scroll */
        offsetFor: (scroll) => (lastScroll() === 0 ? 0 : (scroll / lastScroll()) * last()),
        proportional: () => full() > largestSpacer,
    };
}
/** @typedef {ReturnType<typeof axis>} Axis */

/**
 * The part of a view's element that shows the listing, in the page's
 * coordinates: its box within its borders, less its scroll bars.
 * @param {HTMLElement} element
 */
export function contentBox(element) {
    const box = element.getBoundingClientRect();
    const left = box.left + element.clientLeft;
    const top = box.top + element.clientTop;
    return { left, top, right: left + element.clientWidth, bottom: top + element.clientHeight };
}
