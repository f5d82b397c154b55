// What can fail in listing a file on the page, by the name the worker
// (list_worker.js) and the page (page.js) give it in an answer's `failure`:
// the page states each, and the two that leave the page unable to list
// anything end the run.

export const listerFailure = Object.freeze({
    // The lister could not be loaded in the worker: nothing can be listed.
    module: 'module',
    // The worker could not be started (a policy of the site, or the
    // browser, forbids it): nothing can be listed.
    worker: 'worker',
    // A file's bytes could not be handed to the worker.
    handover: 'handover',
    // The lister failed on a file.
    lister: 'lister',
    // The worker's answer could not be handed back.
    answer: 'answer',
});

/** @typedef {(typeof listerFailure)[keyof typeof listerFailure]} ListerFailure */

/** @type {ReadonlySet<string>} */
export const failuresOfTheRun = new Set([listerFailure.module, listerFailure.worker]);
