// Going to a line of a listing: Ctrl+G (⌘G) in its view opens a small field
// before the view, in which a line's number and Enter show that line at the
// top of the view, its number first in the gutter; Escape closes the field,
// and either gives the focus back to the view. What is no number, or a
// number that is no line of the listing, is answered with the lines there
// are, and the view stays where it is.
//
//   createGoTo({ element, lineCount, linesDone, showLine }) -> { open(), remove() }
//
// `lineCount()` is the number of lines known, `linesDone()` whether they all
// are, and showLine(line) shows the line (counted from 0) at the top.

const number = new Intl.NumberFormat('en');
// What may stand between the digits of a number as typed: groups' marks.
const groupMarks = /[\s,_']/g;

/**
 * @param {{ element: HTMLElement, lineCount: () => number, linesDone: () => boolean,
 *     showLine: (line: number) => void }} view
 */
export function createGoTo({ element, lineCount, linesDone, showLine }) {
    /** @type {{ form: HTMLFormElement, field: HTMLInputElement, range: HTMLElement, answer: HTMLElement } | undefined} */
    let parts;

    const stillReading = () => (linesDone() ? '' : ' so far, as the listing is still being read');
    const lines = () => `1 to ${number.format(lineCount())}${stillReading()}`;

    function make() {
        const form = document.createElement('form');
        form.className = 'listing-goto';
        const label = document.createElement('label');
        label.textContent = 'Go to line ';
        const field = document.createElement('input');
        field.type = 'text';
        field.inputMode = 'numeric';
        field.autocomplete = 'off';
        field.spellcheck = false;
        label.append(field);
        const range = document.createElement('span');
        range.className = 'hint';
        const answer = document.createElement('span');
        answer.className = 'listing-goto-answer';
        answer.setAttribute('role', 'status');
        form.append(label, range, answer);
        form.addEventListener('submit', (event) => {
            event.preventDefault();
            go();
        });
        field.addEventListener('keydown', (event) => {
            if (event.key === 'Escape') {
                event.preventDefault();
                close();
            }
        });
        return { form, field, range, answer };
    }

    function go() {
        if (parts === undefined) {
            return;
        }
        const typed = parts.field.value.trim();
        const digits = typed.replace(groupMarks, '');
        const wanted = /^\d+$/.test(digits) ? Number(digits) : NaN;
        if (!(wanted >= 1 && wanted <= lineCount())) {
            parts.answer.textContent =
                typed === ''
                    ? `Type a line's number, from ${lines()}.`
                    : Number.isNaN(wanted)
                      ? `“${typed}” is not a number: type a line's number, from ${lines()}.`
                      : `There is no line ${number.format(wanted)}: the lines are ${lines()}.`;
            parts.field.select();
            return;
        }
        close();
        showLine(wanted - 1);
    }

    function close() {
        if (parts !== undefined) {
            parts.form.hidden = true;
        }
        element.focus({ preventScroll: true });
    }

    return {
        /** Opens the field before the view, or focuses it again where it is open. */
        open() {
            if (!element.isConnected) {
                return;
            }
            parts ??= make();
            if (parts.form.nextElementSibling !== element) {
                element.before(parts.form);
            }
            parts.form.hidden = false;
            parts.range.textContent = `of ${number.format(lineCount())}${stillReading()}`;
            parts.answer.textContent = '';
            parts.field.focus();
            parts.field.select();
        },
        remove: () => parts?.form.remove(),
    };
}
