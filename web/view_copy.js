// Copy from a listing's view, and the notes the view shows below itself:
// why copy put nothing on the clipboard, or that the listing could not be
// read back.
//
//   createCopier(element, model) -> { copy(event), unreadable(error), remove() }
//
// The model reads the selection's text whenever the selection changes, up
// to copyLimit code units. Copy must give its text at once: a copy made
// before the text is read hands the browser's clipboard a promise of it,
// or, in a browser that takes none, puts nothing on the clipboard and says
// so.

import { groupedNumber } from './grouped_number.js';

// The most UTF-16 code units that copy puts on the clipboard: 64 MiB of text
// in memory.
const copyLimit = 32 << 20;

const waitingText =
    'Nothing was copied: the selection is still being read from the listing. Copy it again in a moment.';
const readText = 'The selection is read: copy it again to put it on the clipboard.';
const tooLongText =
    `Nothing was copied: the selection holds more than ${groupedNumber(copyLimit)} ` +
    'characters, more than copy takes. The download above holds the whole listing.';

/**
 * @param {HTMLElement} element the view's element, after which a note goes
 * @param {ReturnType<typeof import('./listing_model.js').createListingModel>} model
 */
export function createCopier(element, model) {
    /** @type {HTMLElement | undefined} */
    let note;
    /** @param {string} text */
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
    model.readSelectionUpTo(copyLimit, unreadable);
    model.subscribe(() => {
        if (note?.textContent === waitingText && model.selectedText()?.ready) {
            note.textContent = readText;
        }
    });

    // A copy made before the selection's text is read goes on the clipboard
    // once it is, where the browser takes a promise of it; elsewhere, or
    // should the browser refuse, the view says why nothing was copied.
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

    /** @param {ClipboardEvent} event */
    function copy(event) {
        const selected = model.selectedText();
        if (selected === undefined || event.clipboardData === null) {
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

    return {
        copy,
        unreadable,
        /** Takes the note away. */
        remove: () => note?.remove(),
    };
}
