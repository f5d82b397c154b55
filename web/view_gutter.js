// The line numbers beside a listing's lines: a gutter that stays at the
// view's left edge as the lines scroll sideways under it, as wide as the
// number of the listing's last line, numbering the lines of the blocks laid
// out, each number beside its line. The numbers are the style's text
// (page.css makes them of data-numbers), which neither a selection, copy nor
// the browser's find takes; screen readers read them as a group of their
// own, "Line numbers".
//
//   createGutter() -> { element, size(lineCount), show(from, to, top) }

export function createGutter() {
    const element = document.createElement('div');
    element.className = 'listing-gutter';
    element.setAttribute('role', 'group');
    element.setAttribute('aria-label', 'Line numbers');
    let digits = 0;
    let numbered = '';
    return {
        element,
        /**
         * Makes the gutter as wide as the number of the last of `lineCount`
         * lines; whether its width changed.
         * @param {number} lineCount
         */
        size(lineCount) {
            const wanted = String(Math.max(1, lineCount)).length;
            if (wanted === digits) {
                return false;
            }
            digits = wanted;
            element.style.setProperty('--digits', String(digits));
            return true;
        },
        /**
         * Numbers the lines [from, to), counted from 0 and shown from 1, the
         * first `top` pixels below the gutter's top.
         * @param {number} from
         * @param {number} to
         * @param {number} top
         */
        show(from, to, top) {
            if (numbered !== `${from} ${to}`) {
                numbered = `${from} ${to}`;
                element.dataset.numbers = Array.from({ length: Math.max(0, to - from) }, (_, at) => from + at + 1).join(
                    '\n',
                );
            }
            element.style.marginTop = `${top}px`;
        },
    };
}
