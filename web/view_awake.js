// A listing's view awake and asleep. Only a view near the screen is awake
// (view_registry.js says which): it has its lines and follows its size and
// the font's; one asleep is an empty box as tall as it will be awake.
//
//   createWaking({ element, parts, layout, drawSelection })
//       -> { near(isNear), stop() }
//
// `parts` are the view's children while it is awake. near() wakes the view
// or puts it to sleep; stop() stops following its sizes, as the view goes.

import { checkNearScreen } from './view_registry.js';

/**
 * @param {{ element: HTMLElement, parts: { probe: HTMLElement, probeLines: HTMLElement, spacer: HTMLElement },
 *     layout: import('./view_layout.js').Layout, drawSelection: () => void }} view
 */
export function createWaking({ element, parts: { probe, probeLines, spacer }, layout, drawSelection }) {
    const { sizes, down, across } = layout;
    // The view's size, and the font's, are followed once a frame, out of the
    // observer's callback: what changes sizes within it would be seen again
    // in the same frame. A change of the font keeps the line on top where
    // it is.
    let frame = 0;
    function follow() {
        if (frame !== 0) {
            return;
        }
        frame = requestAnimationFrame(() => {
            frame = 0;
            if (!element.isConnected || !layout.isAwake()) {
                return;
            }
            // Within the padding, the view stays where it is.
            const lineOnTop =
                down.offset <= sizes.padding ? undefined : (down.offset - sizes.padding) / sizes.lineHeight;
            const leftColumn =
                across.offset <= sizes.leftPadding ? undefined : (across.offset - sizes.leftPadding) / sizes.advance;
            layout.measureFont();
            layout.moveTo(
                lineOnTop === undefined ? down.offset : sizes.padding + lineOnTop * sizes.lineHeight,
                leftColumn === undefined ? across.offset : sizes.leftPadding + leftColumn * sizes.advance,
            );
            drawSelection();
        });
    }
    const resized = new ResizeObserver(follow);
    function near(isNear) {
        if (isNear === layout.isAwake()) {
            return;
        }
        layout.setAwake(isNear);
        if (isNear) {
            delete element.dataset.asleep;
            element.style.height = '';
            element.append(probe, spacer);
            resized.observe(element);
            resized.observe(probeLines);
            // Laid out in the frame it wakes in, as the observer would have
            // it only in the next.
            layout.measureFont();
            layout.moveTo(down.offset, across.offset);
            // Awake, it may take another height, and move the views after it.
            checkNearScreen();
            return;
        }
        resized.disconnect();
        element.style.height = `${element.offsetHeight}px`;
        element.dataset.asleep = '';
        element.replaceChildren();
        layout.forget();
        drawSelection();
    }
    // Asleep from the start, as tall as it will be awake.
    element.dataset.asleep = '';
    const height = layout.heightAsleep();
    if (height !== undefined) {
        element.style.height = `${height}px`;
    }

    return {
        near,
        stop() {
            cancelAnimationFrame(frame);
            resized.disconnect();
        },
    };
}
