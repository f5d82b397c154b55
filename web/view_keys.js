// The keys in a listing's view: the arrows, Page Up and Down, Home and End
// move the view; with Shift they move the selection's head, by a character,
// a line, a page or to the listing's ends, and the view follows it. The
// selection begins where it was, or at the first line shown. Ctrl+A (⌘A)
// selects the whole listing, and Ctrl+G (⌘G) opens the field that goes to a
// line (view_goto.js).
//
//   listenToKeys({ model, element, layout, openGoTo, unreadable })

/**
 * @param {{ model: ReturnType<typeof import('./listing_model.js').createListingModel>, element: HTMLElement,
 *     layout: import('./view_layout.js').Layout, openGoTo: () => void, unreadable: (error: any) => void }} parts
 */
export function listenToKeys({ model, element, layout, openGoTo, unreadable }) {
    const { sizes, down, across } = layout;
    async function moveHead(key) {
        const held = model.state.selection ?? {
            anchor: await model.position(layout.topLine(), 0),
            head: await model.position(layout.topLine(), 0),
        };
        const { head } = held;
        let next;
        if (key === 'ArrowLeft' || key === 'ArrowRight') {
            const step = key === 'ArrowLeft' ? -1 : 1;
            next = head;
            for (let by = step; Math.abs(by) <= 4 && next.byte === head.byte; by += step) {
                next = await model.position(head.line, head.at + by);
            }
            if (next.byte === head.byte) {
                next = await model.position(head.line + step, step < 0 ? Infinity : 0);
            }
        } else {
            const lines = {
                ArrowUp: -1,
                ArrowDown: 1,
                PageUp: -layout.pageLines(),
                PageDown: layout.pageLines(),
                Home: -Infinity,
                End: Infinity,
            }[key];
            const line = head.line + lines;
            next = await model.position(line, line < 0 ? 0 : head.at);
        }
        model.update({ selection: { anchor: held.anchor, head: next } });
        // The view follows the head, by as little as shows it.
        const at = sizes.padding + next.line * sizes.lineHeight;
        if (at < down.offset) {
            layout.moveTo(at);
        } else if (at + sizes.lineHeight > down.offset + element.clientHeight) {
            layout.moveTo(
                at + sizes.lineHeight - element.clientHeight + (next.line >= layout.lineCount() ? sizes.padding : 0),
            );
        }
    }
    let headMoves = Promise.resolve();
    element.addEventListener('keydown', (event) => {
        if (event.altKey || sizes.lineHeight === 0) {
            return;
        }
        const chord = (event.ctrlKey || event.metaKey) && !event.shiftKey ? event.key.toLowerCase() : '';
        if (chord === 'a') {
            event.preventDefault();
            model.selectAll();
            return;
        }
        if (chord === 'g') {
            event.preventDefault();
            openGoTo();
            return;
        }
        if (event.metaKey) {
            return;
        }
        const column = 4 * sizes.advance;
        const page = layout.page;
        const moves = {
            'ArrowDown': () => [down.offset + sizes.lineHeight],
            'ArrowUp': () => [down.offset - sizes.lineHeight],
            'ArrowRight': () => [down.offset, across.offset + column],
            'ArrowLeft': () => [down.offset, across.offset - column],
            'PageDown': () => [down.offset + page()],
            'PageUp': () => [down.offset - page()],
            ' ': () => [event.shiftKey ? down.offset - page() : down.offset + page()],
            'Home': () => [0],
            'End': () => [down.last()],
        };
        if (!Object.hasOwn(moves, event.key) || (event.ctrlKey && event.key.startsWith('Arrow'))) {
            return;
        }
        event.preventDefault();
        if (event.shiftKey && event.key !== ' ') {
            // One after another, each from where the last left the head.
            const key = event.key;
            headMoves = headMoves.then(() => moveHead(key)).catch(unreadable);
        } else {
            layout.moveTo(...moves[event.key]());
        }
    });
}
