// A listing as it prints. On screen a listing is a scroll box holding only
// the lines near what is shown, which would print as a box of a few lines;
// each listing gets a print-only element instead (page.css shows it in
// print alone): a listing short enough prints whole, as the code page shown
// shows it, and a longer one as a line saying how to get it. A print starts
// with no time to read a Blob, so the text of a short listing is kept ready,
// read again when the code page changes; the limit keeps it small.
//
//   createListingPrint({ lineCount, size, savedName, text }) -> { element, codePageChanged() }
//
// `text()` gives the whole listing's text in the code page shown when it
// is called.

import { groupedNumber } from './grouped_number.js';

/** A listing prints whole up to this many lines, about 145 pages of A4. */
export const printedLinesMost = 10000;
/** And up to this many bytes, so that long lines, wrapped, add few pages. */
export const printedBytesMost = 1 << 20;

/**
 * @param {{ lineCount: number, size: number, savedName: string, text: () => Promise<string | undefined> }} listing
 */
export function createListingPrint({ lineCount, size, savedName, text }) {
    if (lineCount > printedLinesMost || size > printedBytesMost) {
        const name = document.createElement('bdi');
        name.className = 'name';
        name.textContent = `Download ${savedName}`;
        const note = document.createElement('p');
        note.className = 'print-only print-note';
        note.append(
            `This listing of ${groupedNumber(lineCount)} lines is too long to print here ` +
                `(a listing prints whole up to ${groupedNumber(printedLinesMost)} lines): ` +
                'to print it, save it with “',
            name,
            '” and print that.',
        );
        return { element: note, codePageChanged() {} };
    }
    const element = document.createElement('pre');
    element.className = 'print-only print-listing';
    // What was asked last is what stands: a read for a code page since
    // left is dropped.
    let asked = 0;
    function read() {
        asked += 1;
        const thisRead = asked;
        element.dataset.state = 'reading';
        text().then(
            (shown) => {
                if (thisRead === asked) {
                    element.textContent = shown ?? '';
                    element.dataset.state = 'ready';
                }
            },
            (/** @type {any} */ error) => {
                if (thisRead === asked) {
                    element.textContent = `The listing could not be read for printing: ${error?.message ?? error}`;
                    element.dataset.state = 'failed';
                }
            },
        );
    }
    read();
    return { element, codePageChanged: read };
}
