// The search of one listing on the page: a control beside the listing that
// opens a search field, which Ctrl+F (⌘F) in the focused listing opens too,
// and a search worker (search_worker.js) that searches the whole listing as
// the code page shows it, so that lines never laid out are found as well.
//
//   createListingFind(listing, { label, view, codePage, startWorker })
//       -> { element, codePageChanged(), destroy() }
//
// `listing` is the listing's Blob; `view` its view, whose reveal(from, to)
// selects a match and scrolls it into view; codePage() the code page shown;
// startWorker() a new search worker. The field shows which match is selected
// of how many ("3 of 1,204"), counted as the worker goes; Enter, F3 and Next
// go to the next, with Shift and Previous to the one before, both round the
// ends; Escape closes the field, stops the search and gives the listing the
// focus, its match still selected, so that copy takes it. A new text is
// searched for from the listing's start, and its first match shown; a change
// of Match case or of the code page, or the field opened again, searches
// again and shows the first match from the one shown before.
// The element's data-state is 'closed', 'searching' while matches are
// counted, then 'counted'.

import { groupedNumber } from './grouped_number.js';

/**
 * @param {Blob} listing
 * @param {{ label: string, view: { element: HTMLElement, reveal(from: number, to: number): Promise<void> },
 *     codePage: () => string, startWorker: () => Worker }} options
 */
export function createListingFind(listing, { label, view, codePage, startWorker }) {
    const element = document.createElement('div');
    element.className = 'listing-find';
    element.dataset.state = 'closed';
    const button = (/** @type {string} */ text, /** @type {string} */ className) => {
        const made = document.createElement('button');
        made.type = 'button';
        made.className = className;
        made.textContent = text;
        return made;
    };
    // Named for screen readers by the visible words and the listing's name.
    const named = `Find in ${label.charAt(0).toLowerCase()}${label.slice(1)}`;
    const open = button('Find in listing', 'find-open');
    open.setAttribute('aria-label', named);
    element.append(open);
    // The field and its controls, made when the field first opens: a page
    // of thousands of listings makes a button for each, and no more.
    const bar = document.createElement('div');
    bar.className = 'find-bar';
    bar.setAttribute('role', 'search');
    bar.setAttribute('aria-label', named);
    bar.hidden = true;
    const field = document.createElement('input');
    const matchCase = document.createElement('input');
    const count = document.createElement('span');
    function makeBar() {
        field.type = 'text';
        field.className = 'find-field';
        field.spellcheck = false;
        field.autocomplete = 'off';
        const fieldLabel = document.createElement('label');
        fieldLabel.append('Find ', field);
        matchCase.type = 'checkbox';
        matchCase.className = 'find-case';
        const caseLabel = document.createElement('label');
        caseLabel.append(matchCase, ' Match case');
        const previous = button('Previous', 'find-previous');
        const next = button('Next', 'find-next');
        const close = button('Close', 'find-close');
        count.className = 'find-count';
        count.setAttribute('role', 'status');
        count.setAttribute('aria-live', 'polite');
        bar.append(fieldLabel, caseLabel, previous, next, count, close);
        element.append(bar);
        close.addEventListener('click', closeField);
        previous.addEventListener('click', () => step(-1));
        next.addEventListener('click', () => step(1));
        field.addEventListener('input', () => search());
        matchCase.addEventListener('change', () => search(true));
        bar.addEventListener('keydown', (event) => {
            if (event.key === 'Escape') {
                event.preventDefault();
                closeField();
            } else if ((event.key === 'Enter' && event.target === field) || event.key === 'F3') {
                event.preventDefault();
                step(event.shiftKey ? -1 : 1);
            } else if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'f') {
                // Within the field, the field's text is selected again, to
                // be typed over.
                event.preventDefault();
                field.focus();
                field.select();
            }
        });
    }

    /** @type {Worker | undefined} */
    let worker;
    // The search going on, by its number: the matches counted so far,
    // whether all are, the number of the one shown and of the one asked for,
    // and where the one shown begins, from which the next search shows the
    // first match.
    let id = 0;
    let counted = 0;
    let done = false;
    /** @type {number | undefined} */
    let current;
    /** @type {number | undefined} */
    let asking;
    let shownFrom = 0;
    /** @type {{ from: number, to: number } | undefined} */
    let shownMatch;
    /** @type {string | undefined} */
    let failure;

    function showCount() {
        let text = '';
        if (failure !== undefined) {
            text = `The listing could not be searched: ${failure}`;
        } else if (field.value === '') {
            text = '';
        } else if (current !== undefined) {
            text = `${groupedNumber(current + 1)} of ${groupedNumber(counted)}${done ? '' : ' (counting…)'}`;
        } else if (done) {
            text = counted === 0 ? 'No matches' : `${groupedNumber(counted)} matches`;
        } else {
            text = 'Searching…';
        }
        count.textContent = text;
        // A screen reader tells the count once it is counted, not at each
        // step.
        count.setAttribute('aria-busy', String(!done && failure === undefined && field.value !== ''));
        element.dataset.state = bar.hidden ? 'closed' : done || field.value === '' ? 'counted' : 'searching';
    }

    function endWorker() {
        worker?.terminate();
        worker = undefined;
    }

    /** @param {{ data: any }} event */
    function answered({ data }) {
        if (data.read !== undefined) {
            const [from, to] = data.read;
            const asker = worker;
            listing
                .slice(from, to)
                .arrayBuffer()
                .then(
                    (bytes) => asker?.postMessage({ reading: data.reading, bytes }, [bytes]),
                    (error) => asker?.postMessage({ reading: data.reading, failure: String(error?.message ?? error) }),
                );
            return;
        }
        if (data.id !== id) {
            return;
        }
        if (data.failure !== undefined) {
            failure = data.failure;
            endWorker();
        }
        if (data.counted !== undefined) {
            counted = data.counted;
            done = data.done;
        }
        if (data.match !== undefined) {
            current = data.match.index;
            asking = undefined;
            shownFrom = data.match.from;
            shownMatch = data.match;
            view.reveal(data.match.from, data.match.to).catch((error) => {
                failure = String(error?.message ?? error);
                showCount();
            });
        }
        showCount();
    }

    /** @param {boolean} [fromShown] whether to show the first match from the one shown, or of all */
    function search(fromShown = false) {
        if (!fromShown) {
            shownFrom = 0;
        }
        shownMatch = undefined;
        id += 1;
        counted = 0;
        done = false;
        current = undefined;
        asking = undefined;
        failure = undefined;
        if (field.value === '') {
            endWorker();
            showCount();
            return;
        }
        try {
            if (worker === undefined) {
                worker = startWorker();
                worker.onmessage = answered;
                worker.onerror = (event) => {
                    event.preventDefault();
                    failure = event.message || 'the browser would not start the worker that searches';
                    endWorker();
                    showCount();
                };
            }
            const query = field.value;
            worker.postMessage({
                id,
                search: {
                    size: listing.size,
                    query,
                    codePage: codePage(),
                    matchCase: matchCase.checked,
                    startAt: shownFrom,
                },
            });
        } catch (error) {
            failure = String(/** @type {any} */ (error)?.message ?? error);
            endWorker();
        }
        showCount();
    }

    /** @param {number} by 1 for the next match, -1 for the one before */
    function step(by) {
        if (worker === undefined || (current === undefined && asking === undefined)) {
            return;
        }
        let wanted = (asking ?? /** @type {number} */ (current)) + by;
        if (done) {
            wanted = ((wanted % counted) + counted) % counted;
        } else if (wanted < 0) {
            wanted = -1;
        }
        asking = wanted;
        worker.postMessage({ id, go: wanted });
    }

    function openField() {
        if (bar.parentNode === null) {
            makeBar();
        }
        bar.hidden = false;
        open.hidden = true;
        field.focus();
        field.select();
        if (worker === undefined && field.value !== '') {
            search(true);
        }
        showCount();
    }

    // The match shown, only marked while the field had the focus, is
    // selected again as the field closes, now as the page's selection. A
    // read of it that fails then has no field left to be told in, and the
    // selection stays as it was.
    function closeField() {
        id += 1;
        endWorker();
        bar.hidden = true;
        open.hidden = false;
        showCount();
        view.element.focus();
        if (shownMatch !== undefined) {
            view.reveal(shownMatch.from, shownMatch.to).catch(() => {});
        }
    }

    open.addEventListener('click', openField);
    // Only where the listing has the focus: elsewhere the browser's own
    // find goes on working, on what is laid out.
    view.element.addEventListener('keydown', (event) => {
        if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'f') {
            event.preventDefault();
            openField();
        } else if (event.key === 'F3' && !bar.hidden) {
            event.preventDefault();
            step(event.shiftKey ? -1 : 1);
        }
    });

    return {
        element,
        /** The code page shown changed: an open search is made again in it. */
        codePageChanged() {
            if (!bar.hidden && field.value !== '') {
                search(true);
            }
        },
        /** Stops the search and lets go of the listing. */
        destroy() {
            id += 1;
            endWorker();
            listing = new Blob([]);
            shownMatch = undefined;
        },
    };
}
