// The page: the files chosen or dropped are listed in the order given, each
// with what became of it, its diagnostics, a download of its listing and the
// listing shown in the chosen code page. The files are listed in a worker
// (list_worker.js), whose script the page carries, so that the page answers
// all the while.

import listerScript from 'cfgshow-lister-script';

import { codePages, shownText } from './code_pages.js';
import { savedName, shownName } from './download_name.js';
import { createListingView } from './listing_view.js';

/**
 * The element of the page with this id, of this type.
 * @template {HTMLElement} T
 * @param {string} id
 * @param {{ new (): T }} type
 * @returns {T}
 */
function pageElement(id, type) {
    const found = document.getElementById(id);
    if (!(found instanceof type)) {
        throw new Error(`the page has no ${type.name} #${id}`);
    }
    return found;
}

const filesInput = pageElement('files', HTMLInputElement);
const codePageSelect = pageElement('code-page', HTMLSelectElement);
const runArea = pageElement('run', HTMLDivElement);
const statusLine = pageElement('status', HTMLDivElement);
const stopButton = pageElement('stop', HTMLButtonElement);
const results = pageElement('results', HTMLDivElement);

// The worker's script holds the lister, and nothing of the page's.
const workerUrl = URL.createObjectURL(new Blob([listerScript], { type: 'text/javascript' }));

// The code pages offered, the first chosen.
for (const { id, label } of codePages) {
    codePageSelect.append(new Option(label, id, id === codePages[0].id, id === codePages[0].id));
}

// The listings on the page, the buffers of the listings and their
// indexes, and the download links to revoke when they go.
let shownListings = [];
let listingBuffers = [];
let downloads = [];

const number = new Intl.NumberFormat('en');
const bytesText = (count) => `${number.format(count)} ${count === 1 ? 'byte' : 'bytes'}`;

function element(tag, className, ...children) {
    const made = document.createElement(tag);
    if (className) {
        made.className = className;
    }
    made.append(...children);
    return made;
}

// A file's name as the page shows it, kept apart from the text
// around it, which its right-to-left characters would otherwise move.
const nameShown = (name) => element('bdi', 'name', shownName(name));

// The worker and the answer it owes for the file it is listing. A
// run that ends or is stopped ends the worker; the next run gets a
// new one.
let worker;
let awaited;

function answer(result) {
    const resolve = awaited;
    awaited = undefined;
    resolve?.(result);
}

// A listing and its index may take hundreds of megabytes, which would
// stay until the next garbage collection: sent through a channel that
// is closed before they arrive, their buffers go at once.
function letGo(buffers) {
    const { port1, port2 } = new MessageChannel();
    port1.postMessage(null, buffers);
    port1.close();
    port2.close();
}

function endWorker() {
    worker?.terminate();
    worker = undefined;
}

function listInWorker(file) {
    return new Promise((resolve) => {
        awaited = resolve;
        try {
            if (worker === undefined) {
                worker = new Worker(workerUrl, { name: 'cfgshow lister' });
                worker.onmessage = ({ data }) => answer(data);
                worker.onerror = (event) => {
                    event.preventDefault();
                    endWorker();
                    answer({ failure: 'lister', message: event.message || 'the lister stopped' });
                };
            }
            worker.postMessage({ file });
        } catch (error) {
            endWorker();
            answer({ failure: 'module', message: String(error?.message ?? error) });
        }
    });
}

function outcomeText({ listing, status }) {
    if (status === 0) {
        return 'Listed whole.';
    }
    return listing.length > 0 ? `Not listed whole (exit status ${status}).` : `Not listed (exit status ${status}).`;
}

function unreadableText({ reason, message }) {
    if (reason === 'NotFoundError') {
        return 'Could not be read: the file is no longer there (moved or deleted after it was chosen).';
    }
    if (reason === 'NotReadableError') {
        return 'Could not be read: the file changed or could not be opened after it was chosen. Choose it again.';
    }
    return `Could not be read: ${message}`;
}

// The listing's Blob is made when its link is followed, so that a
// listing not downloaded costs no copy; a Blob that cannot be made is
// reported beside the link.
function downloadLine(name, listing) {
    const saved = savedName(name);
    const link = element('a', 'download', 'Download ', element('bdi', 'name', saved));
    link.href = '#';
    link.download = saved;
    const line = element('p', '', link);
    const failure = element('span', 'outcome failed');
    link.addEventListener('click', (event) => {
        failure.remove();
        if (link.href.startsWith('blob:')) {
            return;
        }
        // The browser has taken the link's address by now: the click
        // is made again, on the link to the Blob.
        event.preventDefault();
        try {
            const url = URL.createObjectURL(new Blob([listing], { type: 'application/octet-stream' }));
            downloads.push(url);
            link.href = url;
        } catch (error) {
            failure.textContent = ` The listing could not be made ready to download: ${error?.message ?? error}`;
            line.append(failure);
            return;
        }
        link.click();
    });
    return line;
}

function fileSection({ file, size, folder }, index, result) {
    const section = element('section', 'file');
    const heading = element('h2', '', nameShown(file.name));
    heading.id = `file-${index}`;
    section.setAttribute('aria-labelledby', heading.id);
    section.append(heading);

    if (folder) {
        section.append(
            element('p', 'outcome failed', 'A folder: folders are not listed. Choose or drop the files in it.'),
        );
        return section;
    }
    if (result.failure === 'unreadable') {
        section.append(element('p', 'outcome failed', unreadableText(result)));
        return section;
    }
    if (result.failure !== undefined) {
        section.append(element('p', 'outcome failed', `Could not be listed in this page: ${result.message}`));
        return section;
    }
    const outcome = element('p', `outcome${result.status === 0 ? '' : ' failed'}`, outcomeText(result));
    const listingSize = result.listing.length > 0 ? `; the listing has ${bytesText(result.listing.length)}` : '';
    outcome.append(` The file has ${bytesText(size)}${listingSize}.`);
    section.append(outcome);
    if (result.diagnostics.length > 0) {
        const diagnostics = element('pre', 'diagnostics', shownText(result.diagnostics, 'utf-8'));
        diagnostics.setAttribute('aria-label', `Diagnostics for ${shownName(file.name)}`);
        section.append(diagnostics);
    }
    if (result.listing.length > 0) {
        section.append(downloadLine(file.name, result.listing));
        const view = createListingView(result.listing, {
            label: `Listing of ${shownName(file.name)}`,
            codePage: codePageSelect.value,
            index: result.index,
        });
        shownListings.push(view);
        listingBuffers.push(result.listing.buffer, result.index.blockStarts.buffer);
        section.append(view.element);
    }
    return section;
}

// Each new choice of files replaces the listings before it; a choice
// made while files are still being listed stops that run, as the
// Stop button does.
let run = 0;

function stop() {
    endWorker();
    answer({ stopped: true });
}

function showStatus(...parts) {
    statusLine.replaceChildren(...parts);
}

// A run's end ends its worker too, and with it all the memory the
// worker took, at once rather than at a garbage collection.
function finish(state, ...parts) {
    endWorker();
    showStatus(...parts);
    if (document.activeElement === stopButton) {
        filesInput.focus();
    }
    stopButton.hidden = true;
    document.body.dataset.state = state;
}

const filesText = (count) => (count === 1 ? '1 file' : `${number.format(count)} files`);

// What was chosen, as it is when chosen: a File learns its size when
// first asked, and a file that is gone by then would seem empty.
const chosen = (file, folder = false) => ({ file, size: file.size, folder });

async function listAll(entries) {
    stop();
    run += 1;
    const thisRun = run;
    for (const url of downloads) {
        URL.revokeObjectURL(url);
    }
    downloads = [];
    for (const view of shownListings) {
        view.destroy();
    }
    shownListings = [];
    letGo(listingBuffers);
    listingBuffers = [];
    results.replaceChildren();
    document.body.dataset.state = 'listing';
    stopButton.hidden = false;
    const started = performance.now();
    let whole = 0;
    for (const [index, entry] of entries.entries()) {
        showStatus('Listing ', nameShown(entry.file.name), ` (${index + 1} of ${entries.length})…`);
        if (index === 0) {
            runArea.scrollIntoView({ block: 'nearest' });
        }
        const result = entry.folder ? {} : await listInWorker(entry.file);
        if (thisRun !== run) {
            return;
        }
        if (result.stopped) {
            finish('stopped', `Stopped: ${index} of ${filesText(entries.length)} listed.`);
            return;
        }
        if (result.failure === 'module') {
            finish('done', `The lister could not be loaded in this page, so nothing is listed: ${result.message}`);
            return;
        }
        if (result.status === 0) {
            whole += 1;
        }
        results.append(fileSection(entry, index, result));
    }
    document.body.dataset.seconds = ((performance.now() - started) / 1000).toFixed(2);
    finish('done', `Listed ${filesText(entries.length)}: ${whole} listed whole, ${entries.length - whole} not.`);
}

stopButton.addEventListener('click', stop);

filesInput.addEventListener('change', () => {
    const files = Array.from(filesInput.files ?? []);
    // Cleared, the input tells of the next choice also when it is the
    // same file again, which is read afresh.
    filesInput.value = '';
    if (files.length > 0) {
        listAll(files.map((file) => chosen(file)));
    }
});

codePageSelect.addEventListener('change', () => {
    for (const view of shownListings) {
        view.setCodePage(codePageSelect.value);
    }
});

// Files may be dropped anywhere on the page. What is dropped can be
// told apart from a folder only while the drop is handled.
const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
function droppedEntries(dataTransfer) {
    const items = Array.from(dataTransfer.items).filter((item) => item.kind === 'file');
    if (items.length === 0 || typeof items[0].webkitGetAsEntry !== 'function') {
        return Array.from(dataTransfer.files, (file) => chosen(file));
    }
    return items.map((item) => {
        const entry = item.webkitGetAsEntry();
        // A browser may give no File for a folder.
        const file = item.getAsFile() ?? new File([], entry?.name ?? '');
        return chosen(file, entry?.isDirectory === true);
    });
}
document.addEventListener('dragover', (event) => {
    if (carriesFiles(event) && event.dataTransfer) {
        event.preventDefault();
        event.dataTransfer.dropEffect = 'copy';
        document.body.classList.add('dragging');
    }
});
document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) {
        document.body.classList.remove('dragging');
    }
});
document.addEventListener('drop', (event) => {
    document.body.classList.remove('dragging');
    if (carriesFiles(event)) {
        event.preventDefault();
        listAll(droppedEntries(event.dataTransfer));
    }
});
