// The page: the files chosen or dropped are listed in the order given, each
// with what became of it, its diagnostics, a download of its listing and the
// listing shown in the chosen code page. The page reads each file and hands
// its bytes to a worker (list_worker.js), whose script it carries, which
// lists them, so that the page answers all the while; every engine reads a
// file in the page, where not every one reads it in a worker made from a
// blob. Names are shown as the program shows them, which the worker says.

import { inputLimit } from 'cfgshow-input-limit';
import listerScript from 'cfgshow-lister-script';
import searchScript from 'cfgshow-search-script';

import { codePages, shownText } from './code_pages.js';
import { savedNames } from './download_name.js';
import { failuresOfTheRun, listerFailure } from './lister_failures.js';
import { groupedNumber } from './grouped_number.js';
import { createListingFind } from './listing_find.js';
import { createListingPrint } from './listing_print.js';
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

// The worker's script holds the lister, and nothing of the page's; each
// listing's search has a worker of its own, while it searches.
const workerUrl = URL.createObjectURL(new Blob([listerScript], { type: 'text/javascript' }));
const searchWorkerUrl = URL.createObjectURL(new Blob([searchScript], { type: 'text/javascript' }));

// The code pages offered, the first chosen.
for (const { id, label } of codePages) {
    codePageSelect.append(new Option(label, id, id === codePages[0].id, id === codePages[0].id));
}

const bytesText = (/** @type {number} */ count) => `${groupedNumber(count)} ${count === 1 ? 'byte' : 'bytes'}`;
const filesText = (/** @type {number} */ count) => (count === 1 ? '1 file' : `${groupedNumber(count)} files`);
/** @param {any} error */
const messageOf = (error) => String(error?.message ?? error);

/**
 * @param {string} tag
 * @param {string} className
 * @param {(Node | string)[]} children
 */
function element(tag, className, ...children) {
    const made = document.createElement(tag);
    if (className) {
        made.className = className;
    }
    made.append(...children);
    return made;
}

// A name as the program shows it, kept apart from the text around it,
// which its right-to-left characters would otherwise move.
const nameShown = (/** @type {string} */ shown) => element('bdi', 'name', shown);

// A listing and its index may take hundreds of megabytes, which would stay
// until the next garbage collection: sent through a channel that is closed
// before they arrive, their buffers go at once.
/** @param {ArrayBufferLike[]} buffers */
function letGo(buffers) {
    const { port1, port2 } = new MessageChannel();
    port1.postMessage(null, /** @type {Transferable[]} */ (buffers));
    port1.close();
    port2.close();
}

/**
 * A file shown with its listing. The record alone holds the listing, as a
 * Blob that its view reads and its download links to, its index, its view
 * and the download's URL, and release() lets go of them all.
 * @typedef {object} ShownFile
 * @property {Blob | undefined} listing
 * @property {Uint32Array | undefined} blockStarts
 * @property {ReturnType<typeof createListingView>} view
 * @property {{ codePageChanged(): void, destroy(): void }} find
 * @property {{ codePageChanged(): void }} print
 * @property {string | undefined} url
 */

/** @type {ShownFile[]} */
let shownFiles = [];

// What a listing held goes at the engine's next collection of garbage
// after its last reference, where a Blob of hundreds of MiB weighs next to
// nothing in the heap that decides when that is: chromium and firefox-esr
// kept a let-go listing for up to a minute. An allocation as large, dropped
// at once and never written, so never resident, counts towards the next
// collection as the listing did not, which then comes within seconds.
const mostHastened = 2 ** 30;
// The bytes of the listings let go of since the last run ended.
let letGoOf = 0;
/** @param {number} bytes */
function hastenCollection(bytes) {
    try {
        new ArrayBuffer(Math.min(bytes, mostHastened));
    } catch {
        // Refused, it hastens nothing, and the listing goes in its time.
    }
}

/**
 * Lets go of all a shown file holds; gives the bytes let go.
 * @param {ShownFile} shown
 */
function release(shown) {
    const held = (shown.listing?.size ?? 0) + (shown.blockStarts?.byteLength ?? 0);
    shown.find.destroy();
    shown.view.destroy();
    if (shown.url !== undefined) {
        URL.revokeObjectURL(shown.url);
    }
    letGo([shown.blockStarts?.buffer].filter((buffer) => buffer !== undefined));
    shown.listing = undefined;
    shown.blockStarts = undefined;
    shown.url = undefined;
    return held;
}

// The worker of the run going on and the answer it owes. A run that ends or
// is stopped terminates its worker at once, and no answer of it is awaited
// any more; the worker itself, and all the memory it took, goes once it is
// back in its event loop, which a busy one reaches at its next reading of a
// blob of its own (list_worker.js). The next run gets a new one.
/** @type {Worker | undefined} */
let worker;
/** @type {((answer: any) => void) | undefined} */
let awaited;

/** @param {object} reply */
function answer(reply) {
    const resolve = awaited;
    awaited = undefined;
    resolve?.(reply);
}

function endWorker() {
    worker?.terminate();
    worker = undefined;
}

// What a policy of the site said when it refused the worker: a policy
// served with the page applies besides the page's own. A worker is governed
// by the first of these directives that a policy has, which is what
// forbade it, whatever directive the engine's report names.
const workerDirectives = ['worker-src', 'child-src', 'script-src', 'default-src'];
/** @param {string} policy */
function directiveForWorkers(policy) {
    const directives = policy
        .split(';')
        .map((part) => part.trim().replace(/\s+/g, ' '))
        .filter((part) => part !== '');
    const named = (/** @type {string} */ name) =>
        directives.find((part) => part.toLowerCase() === name || part.toLowerCase().startsWith(`${name} `));
    return workerDirectives.map(named).find((part) => part !== undefined);
}

/** @type {string | undefined} */
let refusedBy;
/** @type {(() => void) | undefined} */
let refusalReported;
document.addEventListener('securitypolicyviolation', (event) => {
    if (refusedBy === undefined && workerDirectives.includes(event.effectiveDirective)) {
        refusedBy = directiveForWorkers(event.originalPolicy) ?? event.effectiveDirective;
        refusalReported?.();
    }
});

// An engine tells that a worker was refused, by an exception or an error
// event, before the policy's report comes, if one does: the report is
// awaited for a while, and none means the browser itself refused it.
const refusalReportWait = 1000;
/** @param {string} engineSays */
async function answerRefused(engineSays) {
    const owed = awaited;
    if (refusedBy === undefined) {
        await new Promise((reported) => {
            const timer = setTimeout(reported, refusalReportWait);
            refusalReported = () => {
                clearTimeout(timer);
                reported(undefined);
            };
        });
        refusalReported = undefined;
    }
    if (awaited === owed) {
        answer({
            failure: listerFailure.worker,
            message:
                refusedBy === undefined
                    ? engineSays
                    : `the site that serves this page forbids the worker in which it lists files (its Content-Security-Policy says ${refusedBy})`,
        });
    }
}

/**
 * Asks the worker, started when there is none; every way this ends is an
 * answer: the worker's, or { stopped }, or { failure, message }.
 * @param {object} message
 * @param {Transferable[]} [transfer]
 * @returns {Promise<any>}
 */
function ask(message, transfer = []) {
    return new Promise((resolve) => {
        awaited = resolve;
        if (worker === undefined) {
            try {
                worker = new Worker(workerUrl, { name: 'cfgshow lister' });
            } catch (error) {
                answerRefused(messageOf(error));
                return;
            }
            worker.onmessage = ({ data }) => answer(data);
            worker.onerror = (event) => {
                event.preventDefault();
                endWorker();
                // An error in the worker's code comes with its message; a
                // worker that could not be started, with none. A policy's
                // report of it may come just after.
                if (event instanceof ErrorEvent && event.message) {
                    answer({ failure: listerFailure.lister, message: event.message });
                } else {
                    answerRefused('the browser would not start the worker in which the page lists files');
                }
            };
        }
        try {
            worker.postMessage(message, transfer);
        } catch (error) {
            endWorker();
            answer({ failure: listerFailure.handover, message: messageOf(error) });
        }
    });
}

/** @param {{ listing: Blob, status: number }} listed */
function outcomeText({ listing, status }) {
    if (status === 0) {
        return 'Listed whole.';
    }
    return listing.size > 0 ? `Not listed whole (exit status ${status}).` : `Not listed (exit status ${status}).`;
}

/** What became of a file that was not listed, by what failed. */
const failureTexts = {
    folder: () => 'A folder: folders are not listed. Choose or drop the files in it.',
    unopenable: () => 'Could not be opened: nothing of it can be read (a link to nothing, or no longer there).',
    folderOrGone: () =>
        'Could not be read: a folder, it seems (folders are not listed: choose or drop the files in it), ' +
        'or a file no longer there (moved or deleted after it was chosen).',
    /** @param {{ reason: string, message: string }} result */
    unreadable: ({ reason, message }) => {
        // WebKit says so of a file that changed after it was chosen as of
        // one that is gone.
        if (reason === 'NotFoundError') {
            return 'Could not be read: the file is no longer there or has changed (moved, deleted or written to after it was chosen).';
        }
        // The page aborts no read: Firefox at times gives up reading a file
        // moved or deleted after it was chosen so.
        if (reason === 'AbortError') {
            return 'Could not be read: the browser broke off reading it (moved or deleted after it was chosen, perhaps).';
        }
        if (reason === 'NotReadableError') {
            return 'Could not be read: the file changed or could not be opened after it was chosen. Choose it again.';
        }
        return `Could not be read: ${message}`;
    },
    /** @param {{ message: string }} result */
    [listerFailure.handover]: ({ message }) =>
        `Could not be listed: its bytes could not be handed to the lister: ${message}`,
    /** @param {{ message: string }} result */
    [listerFailure.lister]: ({ message }) => `Could not be listed in this page: the lister failed on it: ${message}`,
    /** @param {{ message: string }} result */
    [listerFailure.answer]: ({ message }) =>
        `Could not be listed in this page: its listing could not be handed back: ${message}`,
};

// A message of the engine's may end a sentence of its own, which the
// page's then ends once.
const withoutFullStop = (/** @type {string} */ text) => text.replace(/[.\s]+$/, '');

/**
 * The status of a run that nothing could be listed in, by what failed (one
 * of failuresOfTheRun).
 * @type {Record<string, (result: { message: string }) => string>}
 */
const runFailureTexts = {
    [listerFailure.module]: ({ message }) =>
        `The lister could not be loaded in this page, so nothing is listed: ${message}`,
    [listerFailure.worker]: ({ message }) =>
        `This page cannot list files here, so nothing is listed: ${withoutFullStop(message)}.`,
};

/**
 * @param {string} url
 * @param {string} saved
 */
function downloadLine(url, saved) {
    const link = /** @type {HTMLAnchorElement} */ (
        element('a', 'download', 'Download ', element('bdi', 'name', saved))
    );
    link.href = url;
    link.download = saved;
    return element('p', '', link);
}

/**
 * @param {Chosen} entry
 * @param {string} shownName
 * @param {string} saved
 * @param {number} index
 * @param {any} result
 */
function fileSection({ size }, shownName, saved, index, result) {
    const section = element('section', 'file');
    const heading = element('h2', '', nameShown(shownName));
    heading.id = `file-${index}`;
    section.setAttribute('aria-labelledby', heading.id);
    section.append(heading);
    if (result.failure !== undefined) {
        section.append(element('p', 'outcome failed', failureTexts[result.failure](result)));
        return section;
    }
    const outcome = element('p', `outcome${result.status === 0 ? '' : ' failed'}`, outcomeText(result));
    const listingSize = result.listing.size > 0 ? `; the listing has ${bytesText(result.listing.size)}` : '';
    // The bytes listed are those read: a file that changed after it was
    // chosen is stated as read, and its size then beside it.
    const fileSize =
        result.read === Math.min(size, inputLimit)
            ? bytesText(size)
            : `${bytesText(result.read)} as read (${groupedNumber(size)} when chosen)`;
    outcome.append(` The file has ${fileSize}${listingSize}.`);
    section.append(outcome);
    if (result.diagnostics.length > 0) {
        const diagnostics = element('pre', 'diagnostics', shownText(result.diagnostics, 'utf-8'));
        diagnostics.setAttribute('aria-label', `Diagnostics for ${shownName}`);
        section.append(diagnostics);
    }
    if (result.listing.size > 0) {
        // The worker made the listing a Blob, which is all the page holds
        // of it.
        const listing = result.listing;
        const label = `Listing of ${shownName}`;
        const view = createListingView(listing, {
            label,
            codePage: codePageSelect.value,
            index: result.index,
        });
        const find = createListingFind(listing, {
            label,
            view,
            codePage: () => codePageSelect.value,
            startWorker: () => new Worker(searchWorkerUrl, { name: 'cfgshow search' }),
        });
        const print = createListingPrint({
            lineCount: result.index.lineCount,
            size: listing.size,
            savedName: saved,
            text: view.text,
        });
        /** @type {ShownFile} */
        const shown = {
            listing,
            blockStarts: result.index.blockStarts,
            view,
            find,
            print,
            url: URL.createObjectURL(listing),
        };
        shownFiles.push(shown);
        section.append(
            downloadLine(/** @type {string} */ (shown.url), saved),
            find.element,
            view.element,
            print.element,
        );
    }
    return section;
}

/**
 * What was chosen, as it is when chosen: a File learns its size when first
 * asked, and a file that is gone by then would seem empty. listAll asks at
 * once, in tasks of sizesPerTask files, since each size is a question to
 * the system.
 * @typedef {{ file: File, size: number, folder: boolean }} Chosen
 * @param {File} file
 * @param {boolean} [folder]
 * @returns {Chosen}
 */
const chosen = (file, folder = false) => ({ file, size: 0, folder });
const sizesPerTask = 200;

// Each new choice of files replaces the listings before it; a choice made
// while files are still being listed stops that run, as the Stop button
// does. Whatever a stopped run was waiting for is let go when it comes.
let run = 0;
/** @type {{ listed: number, count: number } | undefined} */
let going;

/** @param {(Node | string)[]} parts */
function showStatus(...parts) {
    statusLine.replaceChildren(...parts);
}

/**
 * @param {string} state
 * @param {(Node | string)[]} parts
 */
function finish(state, ...parts) {
    going = undefined;
    endWorker();
    // In firefox-esr a listing let go of goes only at a later collection
    // than the one hastened when it was let go: another follows the run.
    const hastened = letGoOf;
    letGoOf = 0;
    if (hastened > 0) {
        setTimeout(() => hastenCollection(hastened), 1000);
    }
    showStatus(...parts);
    if (document.activeElement === stopButton) {
        filesInput.focus();
    }
    stopButton.hidden = true;
    document.body.dataset.state = state;
}

function stop() {
    run += 1;
    endWorker();
    answer({ stopped: true });
    if (going !== undefined) {
        finish('stopped', `Stopped: ${going.listed} of ${filesText(going.count)} listed.`);
    }
}

/**
 * Reads as much of a file as the program would hold, and hands the bytes
 * to the worker. A file of no bytes is read whole: a slice of nothing reads
 * as empty even where the file cannot be opened, such as a link to nothing.
 * A folder given as a file fails to read as a file gone does; its size, as
 * the system gives a folder's, tells it. Gives the worker's answer, with
 * `read`, the number of bytes read.
 * @param {Chosen} entry
 * @param {number} thisRun
 */
async function listEntry({ file, size, folder }, thisRun) {
    if (folder) {
        return { failure: 'folder' };
    }
    let bytes;
    try {
        bytes = await (size <= inputLimit ? file : file.slice(0, inputLimit)).arrayBuffer();
    } catch (error) {
        if (error?.name === 'NotFoundError' && size === 0) {
            return { failure: 'unopenable' };
        }
        if (error?.name === 'NotFoundError' && size % 4096 === 0) {
            return { failure: 'folderOrGone' };
        }
        return { failure: 'unreadable', reason: error?.name, message: messageOf(error) };
    }
    if (thisRun !== run) {
        letGo([bytes]);
        return { stopped: true };
    }
    const read = bytes.byteLength;
    return { ...(await ask({ bytes, name: file.name }, [bytes])), read };
}

/** @param {Chosen[]} entries */
async function listAll(entries) {
    stop();
    const thisRun = run;
    letGoOf += shownFiles.reduce((bytes, shown) => bytes + release(shown), 0);
    shownFiles = [];
    results.replaceChildren();
    hastenCollection(letGoOf);
    document.body.dataset.state = 'listing';
    stopButton.hidden = false;
    going = { listed: 0, count: entries.length };
    showStatus(`Listing ${filesText(entries.length)}…`);
    const started = performance.now();
    for (const [index, entry] of entries.entries()) {
        entry.size = entry.file.size;
        if (index % sizesPerTask === sizesPerTask - 1) {
            await new Promise((next) => setTimeout(next));
            if (thisRun !== run) {
                return;
            }
        }
    }
    const named = await ask({ names: entries.map(({ file }) => file.name) });
    if (thisRun !== run) {
        return;
    }
    if (named.failure !== undefined) {
        finish('done', runFailureTexts[named.failure](named));
        return;
    }
    const savedName = savedNames();
    let whole = 0;
    for (const [index, entry] of entries.entries()) {
        const shownName = named.shownNames[index];
        showStatus('Listing ', nameShown(shownName), ` (${index + 1} of ${entries.length})…`);
        if (index === 0) {
            runArea.scrollIntoView({ block: 'nearest' });
        }
        const result = await listEntry(entry, thisRun);
        if (thisRun !== run) {
            return;
        }
        if (failuresOfTheRun.has(result.failure)) {
            finish('done', runFailureTexts[result.failure](result));
            return;
        }
        if (result.status === 0) {
            whole += 1;
        }
        results.append(fileSection(entry, shownName, savedName(entry.file.name), index, result));
        going = { listed: index + 1, count: entries.length };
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
    for (const { view, find, print } of shownFiles) {
        view.setCodePage(codePageSelect.value);
        find.codePageChanged();
        print.codePageChanged();
    }
});

// Files may be dropped anywhere on the page. What is dropped can be
// told apart from a folder only while the drop is handled.
/** @param {DragEvent} event */
const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
/** @param {DataTransfer} dataTransfer */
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
    if (carriesFiles(event) && event.dataTransfer) {
        event.preventDefault();
        listAll(droppedEntries(event.dataTransfer));
    }
});
