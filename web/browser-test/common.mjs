// What the browser cases share: where the page, the native program and the
// files are, the native program's listing of a file and its lines, the lines
// a listing shows on screen, and a case with its own browser and folder.
//
// The environment names them (CMake gives them to each case):
//   CFGSHOW_PAGE      the built cfgshow.html, opened from disk
//   CFGSHOW_PROGRAM   the native cfgshow, whose listings the page's must equal
//   CFGSHOW_FILES     the files the cases list beyond the example, made once
//                     (make_files.cmake)
//   CFGSHOW_WORK      where each case keeps what it writes, in a folder of
//                     its engine and name: downloads, screenshots
//   CFGSHOW_ENGINE    the engine (engines.mjs)
//   CFGSHOW_SOURCE_DIR the source tree, whose example and page code the cases use
//   CFGSHOW_ESBUILD   the esbuild that bundles the page (page_code.mjs)
//   CFGSHOW_CASE_SECONDS how long CTest lets a case take

import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import test from 'node:test';

import { can, engine, launch, pause, waitedFor, why } from './engines.mjs';

const required = (name, as = resolve) => {
    const value = process.env[name];
    if (value === undefined) {
        throw new Error(`${name} is not set: the browser cases are run by CTest (ctest -L browser), which sets it`);
    }
    return as(value);
};
export const pagePath = required('CFGSHOW_PAGE');
export const pageUrl = pathToFileURL(pagePath).href;
export const program = required('CFGSHOW_PROGRAM');
export const filesDir = required('CFGSHOW_FILES');
const workRoot = required('CFGSHOW_WORK');
export const sourceDir = required('CFGSHOW_SOURCE_DIR');
export const esbuild = required('CFGSHOW_ESBUILD');
export const example = readFileSync(join(sourceDir, 'examples', 'example.sys'));
// A case that has not ended a minute before CTest would end it fails,
// naming what it was waiting for, and closes its browser in that minute.
const caseMs = (Number(required('CFGSHOW_CASE_SECONDS', String)) - 60) * 1000;

// A case stops, skipped, by throwing this: the reason is shown beside the
// case, and CTest counts it as skipped.
export class Skip extends Error {}
export const skipUnless = (possible, what) => {
    if (!possible) {
        throw new Skip(why(what));
    }
};

// One case in its own browser: `body` gets { t, browser, page, work }, the
// page opened from disk. Options: `downloads`, to save the page's downloads
// in work/downloads; `dark`, `showScrollbars` and the page's size as
// engines.mjs takes them. A case that measures time or memory is `measured`,
// which CMake runs alone, so that no other case competes for the processor.
/**
 * @typedef {{ t: import('node:test').TestContext, browser: import('./harness').Browser,
 *     page: import('./harness').Page, work: string }} CaseContext
 * @typedef {{ downloads?: boolean, dark?: boolean, showScrollbars?: boolean, width?: number, height?: number }}
 *     CaseOptions
 * @param {string} title
 * @param {(context: CaseContext) => Promise<void>} body
 * @param {CaseOptions} [options]
 */
export function browserCase(title, body, options = {}) {
    test(title, async (t) => {
        const work = join(workRoot, engine, title.replaceAll(/[^A-Za-z0-9]+/g, '-'));
        rmSync(work, { recursive: true, force: true });
        mkdirSync(work, { recursive: true });
        const downloads = options.downloads ? join(work, 'downloads') : undefined;
        if (downloads) {
            mkdirSync(downloads);
        }
        /** @type {import('./harness').Browser | undefined} */
        let browser;
        const run = async () => {
            browser = await launch({ downloads, dark: options.dark, showScrollbars: options.showScrollbars });
            t.diagnostic(`${engine} ${browser.version}`);
            const page = await browser.newPage(options);
            await page.goto(pageUrl);
            await body({ t, browser, page, work });
        };
        let timer;
        const outOfTime = new Promise((_, fail) => {
            timer = setTimeout(() => {
                const waits = waitedFor();
                fail(
                    new Error(
                        `the case did not end in ${caseMs / 1000} s; it was waiting for ` +
                            (waits.length > 0 ? waits.join('; ') : "none of the harness's waits"),
                    ),
                );
            }, caseMs);
        });
        try {
            await Promise.race([run(), outOfTime]);
        } catch (error) {
            if (!(error instanceof Skip)) {
                throw error;
            }
            t.skip(error.message);
        } finally {
            clearTimeout(timer);
            await browser?.close();
        }
    });
}
/** @type {(title: string, body: (context: CaseContext) => Promise<void>, options?: CaseOptions) => void} */
browserCase.measured = (title, body, options) => browserCase(title, body, options);

// In the page: each file's section as it is shown.
export function shownFiles() {
    return Array.from(document.querySelectorAll('section.file'), (section) => ({
        name: section.querySelector('h2')?.textContent ?? '',
        outcome: section.querySelector('.outcome')?.textContent ?? '',
        diagnostics: section.querySelector('.diagnostics')?.textContent ?? '',
        download: section.querySelector('a[download]')?.getAttribute('download') ?? null,
        link: section.querySelector('a[download]')?.textContent ?? null,
        text: section.querySelector('.listing')?.textContent ?? '',
    }));
}

/** @typedef {ReturnType<typeof shownFiles>[number]} ShownFile */

// In the page: the lines on screen in the last listing, whole, each with
// its number as the view places it. While the view lays out its blocks
// anew it may have none for a moment: then no line is shown yet.
export function shownLines() {
    const listings = /** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('.listing'));
    const listing = listings[listings.length - 1];
    const state = {
        elements: listing.querySelectorAll('*').length,
        scrollHeight: listing.scrollHeight,
        scrollTop: listing.scrollTop,
        lastScrollTop: listing.scrollHeight - listing.clientHeight,
    };
    if (listing.querySelector('.block') === null) {
        return { ...state, lines: [], pageLines: 1, lineHeight: NaN };
    }
    const box = listing.getBoundingClientRect();
    const top = box.top + listing.clientTop;
    const bottom = top + listing.clientHeight;
    const lineHeight = (() => {
        // The height a line takes, as laid out: an engine may round the
        // computed line height (WebKitGTK lays out 18 px lines at 17).
        const block = /** @type {HTMLElement} */ (listing.querySelector('.block'));
        const rows = block.textContent.split('\n');
        return block.getBoundingClientRect().height / (rows[rows.length - 1] === '' ? rows.length - 1 : rows.length);
    })();
    const lines = [];
    for (const block of /** @type {NodeListOf<HTMLElement>} */ (listing.querySelectorAll('.block'))) {
        const blockTop = block.getBoundingClientRect().top;
        const texts = block.textContent.split('\n');
        if (texts[texts.length - 1] === '') {
            texts.pop();
        }
        texts.forEach((text, row) => {
            const lineTop = blockTop + row * lineHeight;
            if (lineTop >= top - 0.5 && lineTop + lineHeight <= bottom + 0.5) {
                lines.push({ number: Number(block.dataset.line) + row, text });
            }
        });
    }
    lines.sort((a, b) => a.number - b.number);
    return { ...state, lines, pageLines: Math.floor(listing.clientHeight / lineHeight) - 1, lineHeight };
}

// Picks the files through the page's own input (or drops them on the page),
// with the page's state cleared, so that a wait for it waits for this run.
/**
 * @param {import('./harness').Page | import('./harness').BarePage} page
 * @param {string[]} paths
 * @param {{ drop?: boolean }} [options]
 */
export async function choose(page, paths, { drop = false } = {}) {
    await page.evaluate(() => delete document.body.dataset.state);
    if (drop) {
        await /** @type {import('./harness').Page} */ (page).drop(paths);
    } else {
        await page.pick(paths);
    }
}

// Chooses the files and waits until the page's state is `until`; gives the
// seconds the page took and each file as shown.
/**
 * @param {import('./harness').Page | import('./harness').BarePage} page
 * @param {string[]} paths
 * @param {{ drop?: boolean, until?: string }} [options]
 * @returns {Promise<{ seconds: number, shown: ShownFile[] }>}
 */
export async function pick(page, paths, { drop = false, until = 'done' } = {}) {
    await choose(page, paths, { drop });
    await page.waitFor(`body[data-state="${until}"]`);
    const seconds = Number(await page.evaluate(() => document.body.dataset.seconds));
    return { seconds, shown: await page.evaluate(shownFiles) };
}

// Asks `probe` again, every `every` ms, until `done` holds of what it gives
// (and, if `held`, it gave the same the time before, as a scroll that has
// ended does) or `timeout` ms have passed, and gives what it gave last,
// which the caller then checks: on a slow machine a case waits longer, and
// fails only on what is wrong. The timeout is far beyond what any step
// takes when it works.
/**
 * @template T
 * @param {() => Promise<T>} probe
 * @param {(value: T) => boolean} done
 * @param {{ timeout?: number, every?: number, held?: boolean }} [options]
 * @returns {Promise<T>}
 */
export async function waitUntil(probe, done, { timeout = 30000, every = 50, held = false } = {}) {
    const started = Date.now();
    let before;
    for (;;) {
        const value = await probe();
        const now = JSON.stringify(value);
        if ((done(value) && (!held || now === before)) || Date.now() - started > timeout) {
            return value;
        }
        before = now;
        await pause(every);
    }
}

// The lines of a listing, found by counting its newlines: every 1024th
// line's start, the number of lines, and the text of any line.
export function linesOf(listing) {
    const every = 1024;
    const starts = [0];
    let count = 0;
    for (let at = listing.indexOf(10); at >= 0; at = listing.indexOf(10, at + 1)) {
        count += 1;
        if (count % every === 0) {
            starts.push(at + 1);
        }
    }
    if (listing.length > 0 && listing[listing.length - 1] !== 10) {
        count += 1;
    }
    function text(number) {
        let start = starts[Math.floor(number / every)];
        for (let line = number - (number % every); line < number; line += 1) {
            start = listing.indexOf(10, start) + 1;
        }
        const end = listing.indexOf(10, start);
        return listing.toString('latin1', start, end < 0 ? listing.length : end);
    }
    // The number of the line that holds the byte at `offset`.
    function lineAt(offset) {
        let low = 0;
        while (low + 1 < starts.length && starts[low + 1] <= offset) {
            low += 1;
        }
        let line = low * every;
        for (let at = listing.indexOf(10, starts[low]); at >= 0 && at < offset; at = listing.indexOf(10, at + 1)) {
            line += 1;
        }
        return line;
    }
    return { count, text, lineAt };
}

// What the native program writes for a file, run where the file is, by its
// name: the listing, the diagnostics after the banner, the exit status. A
// file beyond the 64 MiB that the page holds is given to the program through
// a pipe of the same name, which the program holds in memory as the page
// does.
export function native(path, work) {
    let directory = dirname(path);
    const name = basename(path);
    let feeder;
    if (name.startsWith('beyond')) {
        directory = join(work, 'pipe');
        mkdirSync(directory, { recursive: true });
        assert.equal(spawnSync('mkfifo', [join(directory, name)]).status, 0);
        feeder = spawn('sh', ['-c', 'cat "$1" >"$2" 2>/dev/null || true', 'sh', path, join(directory, name)]);
    }
    const run = spawnSync(program, [name], { cwd: directory, maxBuffer: 1 << 30 });
    feeder?.kill();
    assert.equal(run.error, undefined);
    const bannerEnd = run.stderr.indexOf('\n\n') + 2;
    return { listing: run.stdout, diagnostics: run.stderr.subarray(bannerEnd).toString(), status: run.status };
}

// Downloads every listing on the page, in order, each as the link states:
// [{ name, bytes }].
export async function downloadAll(t, page) {
    if (!can('downloadEvents')) {
        t.diagnostic(why('downloadEvents'));
    }
    const saved = [];
    for (const link of await page.links()) {
        const [name, stated] = await page.evaluate((a) => [a.getAttribute('download'), a.textContent], link);
        assert.equal(stated, `Download ${name}`, 'the link states the name it saves under');
        const download = await page.download(link);
        assert.equal(download.name, name, `the browser saves ${JSON.stringify(name)} under the name the page gave`);
        saved.push(download);
    }
    return saved;
}

// The page's longest task since `since` (performance.now() in the page), in
// ms, and how the engine measured it.
export async function longestTask(page, since = 0, until = Infinity) {
    return page.evaluate(
        (from, to) => ({
            longest: Math.max(
                0,
                ...window.cfgshowTest.longTasks
                    .filter((task) => task.startTime >= from && task.startTime < (to ?? Infinity))
                    .map((task) => task.duration),
            ),
            source: window.cfgshowTest.longTaskSource,
        }),
        since,
        Number.isFinite(until) ? until : null,
    );
}

// Says how long tasks were measured where the engine does not report them.
export function noteLongTasks(t, source) {
    if (source !== 'longtask') {
        t.diagnostic(
            `${engine} reports no long tasks: the longest gap between the ticks of a 10 ms timer stands for them`,
        );
    }
}

// No error event, unhandled rejection or (where the engine tells) console
// error on the page.
export async function assertNoErrors(t, page) {
    assert.deepEqual(await page.errors(), [], 'the page has no error');
    if (engine === 'webkit') {
        t.diagnostic(why('consoleErrors'));
    }
}
