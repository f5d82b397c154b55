// The page's search worker, whose script the page carries (page.js): it
// searches one listing, a slice at a time (listing_search.js), so that the
// page is never held up by a search of hundreds of megabytes. Of the slices
// it keeps where each begins and how many matches come before it, and finds
// a match again from its number by searching its slice once more: what it
// holds does not grow with the matches. The page reads the listing's bytes
// for it, as WebKitGTK lets a worker read no Blob of a page opened from
// disk. Messages:
//
//   { search: { size, query, codePage, matchCase, startAt }, id }
//       begins a search of a listing of `size` bytes, ending the one
//       before: answered { id, counted, done } as matches are counted (at
//       most every 100 ms, and at the end), and once with { id, match } for
//       the first match that begins at or after byte startAt, or the first
//       of all if none does
//   { go: number, id }
//       asks for match `number` of search `id`, answered { id, match } once
//       it is counted; -1 is the last, a number past the last the first
//   { reading, bytes } or { reading, failure }
//       the bytes (an ArrayBuffer, handed over) of a read the worker asked
//       for with { read: [from, to], reading }, or why they could not be read
//
// where match is { index, from, to }, its number and its bytes [from, to),
// and a search whose read failed is answered { id, failure: message }.

import { createListingSearch } from './listing_search.js';

const progressEvery = 100;

// The worker's own scope, which the page's types do not know.
const scope = /** @type {{ onmessage: ((event: MessageEvent) => void) | null,
    postMessage(message: unknown): void }} */ (/** @type {unknown} */ (self));

/**
 * @typedef {{ start: number, skipBefore: number, before: number, count: number }} SliceCount
 * @typedef {{ id: number, search: ReturnType<typeof createListingSearch>, slices: SliceCount[],
 *     counted: number, done: boolean, asked: number[] }} Running
 */
/** @type {Running | undefined} */
let running;

// The reads asked of the page, by their number.
/** @type {Map<number, { resolve: (bytes: Uint8Array) => void, reject: (error: Error) => void }>} */
const reads = new Map();
let readsAsked = 0;
/**
 * Bytes [from, to) of the listing, read by the page.
 * @param {number} from
 * @param {number} to
 * @returns {Promise<Uint8Array>}
 */
function read(from, to) {
    return new Promise((resolve, reject) => {
        readsAsked += 1;
        reads.set(readsAsked, { resolve, reject });
        scope.postMessage({ read: [from, to], reading: readsAsked });
    });
}

/**
 * Match `index`, counted already, found again in its slice.
 * @param {Running} run
 * @param {number} index
 */
async function matchAt(run, index) {
    let low = 0;
    let high = run.slices.length - 1;
    while (low < high) {
        const middle = Math.ceil((low + high) / 2);
        if (run.slices[middle].before <= index) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    const slice = run.slices[low];
    const { matches } = await run.search.sliceAt(slice.start, slice.skipBefore);
    const at = 2 * (index - slice.before);
    return { index, from: matches[at], to: matches[at + 1] };
}

/**
 * Answers the matches asked for that can be answered now: those counted,
 * and once all are, the last and the first after the last.
 * @param {Running} run
 */
async function answerAsked(run) {
    const waiting = [];
    const askedNow = run.asked;
    run.asked = [];
    for (const asked of askedNow) {
        let index = asked;
        if (run.done && run.counted > 0) {
            index = asked < 0 ? run.counted - 1 : asked >= run.counted ? 0 : asked;
        }
        if (index >= 0 && index < run.counted) {
            const match = await matchAt(run, index);
            if (running === run) {
                scope.postMessage({ id: run.id, match });
            }
        } else if (!run.done) {
            waiting.push(asked);
        }
    }
    run.asked.push(...waiting);
}

/**
 * @param {number} id
 * @param {{ size: number, query: string, codePage: string, matchCase: boolean, startAt: number }} asked
 */
async function search(id, { size, query, codePage, matchCase, startAt }) {
    /** @type {Running} */
    const run = {
        id,
        search: createListingSearch(read, size, { query, codePage, matchCase }),
        slices: [],
        counted: 0,
        done: false,
        asked: [],
    };
    running = run;
    let firstShown = false;
    let toldAt = 0;
    try {
        for await (const { start, skipBefore, matches } of run.search.slices()) {
            if (running !== run) {
                return;
            }
            const count = matches.length / 2;
            if (count > 0) {
                run.slices.push({ start, skipBefore, before: run.counted, count });
            }
            if (!firstShown) {
                for (let at = 0; at < matches.length; at += 2) {
                    if (matches[at] >= startAt) {
                        firstShown = true;
                        const match = { index: run.counted + at / 2, from: matches[at], to: matches[at + 1] };
                        scope.postMessage({ id, counted: run.counted + count, done: false });
                        scope.postMessage({ id, match });
                        break;
                    }
                }
            }
            run.counted += count;
            if (performance.now() - toldAt >= progressEvery) {
                toldAt = performance.now();
                scope.postMessage({ id, counted: run.counted, done: false });
            }
            if (run.asked.length > 0) {
                await answerAsked(run);
            }
        }
        run.done = true;
        scope.postMessage({ id, counted: run.counted, done: true });
        if (!firstShown && run.counted > 0) {
            scope.postMessage({ id, match: await matchAt(run, 0) });
        }
        await answerAsked(run);
    } catch (error) {
        if (running === run) {
            scope.postMessage({ id, failure: String(/** @type {any} */ (error)?.message ?? error) });
        }
    }
}

scope.onmessage = ({ data }) => {
    if (data.reading !== undefined) {
        const waiting = reads.get(data.reading);
        reads.delete(data.reading);
        if (data.bytes !== undefined) {
            waiting?.resolve(new Uint8Array(data.bytes));
        } else {
            waiting?.reject(new Error(data.failure));
        }
    } else if (data.search !== undefined) {
        search(data.id, data.search);
    } else if (running !== undefined && running.id === data.id) {
        const run = running;
        run.asked.push(data.go);
        answerAsked(run).catch((error) => scope.postMessage({ id: data.id, failure: String(error?.message ?? error) }));
    }
};
