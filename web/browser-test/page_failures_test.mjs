// What the page says when a file or the site keeps it from listing, in each
// engine: a file that changed after it was chosen, and a policy served with
// the page that forbids its worker.

import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, truncateSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import {
    assertNoErrors,
    browserCase,
    example,
    filesDir,
    native,
    noteLongTasks,
    pagePath,
    pageUrl,
    choose,
    pick,
    Skip,
    waitUntil,
} from './common.mjs';
import { bareWebKitView, engine } from './engines.mjs';

// Waits until the status says that the first of the files is being listed.
async function waitForFirstListed(page) {
    await page.waitFor('#stop:not([hidden])');
    const listingFirst = (status) => /\(1 of \d+\)…$/.test(status);
    const status = await waitUntil(
        () => page.evaluate(() => document.getElementById('status')?.textContent ?? ''),
        listingFirst,
        { timeout: 60000, every: 20 },
    );
    if (!listingFirst(status)) {
        throw new Error('the page never said that it lists the first file');
    }
}

browserCase('states a file that shrank after it was chosen as it was read', async ({ t, page, work }) => {
    const shrinking = join(work, 'shrinking.sys');
    writeFileSync(shrinking, example);
    // WebKit tells a change by the time of the last change, in seconds:
    // the file's is set apart from that of the cut.
    utimesSync(shrinking, new Date(Date.now() - 60000), new Date(Date.now() - 60000));
    // Listing the dense file takes seconds, in which the second one, whose
    // size the page took when it was chosen, is cut to 10 bytes.
    await choose(page, [join(filesDir, 'dense-64mib.sys'), shrinking]);
    await waitForFirstListed(page);
    truncateSync(shrinking, 10);
    await page.waitFor('body[data-state="done"]');
    const [, shown] = await page.evaluate(() =>
        Array.from(document.querySelectorAll('section.file'), (section) => ({
            outcome: section.querySelector('.outcome')?.textContent ?? '',
            diagnostics: section.querySelector('.diagnostics')?.textContent ?? '',
        })),
    );
    t.diagnostic(`${engine}: ${shown.outcome}`);
    // Chromium and WebKit refuse to read a file changed since it was
    // chosen; Firefox reads what there is.
    if (/^Could not be read: /.test(shown.outcome)) {
        assert.match(shown.outcome, /changed/);
        return;
    }
    assert.equal(shown.diagnostics, native(shrinking, work).diagnostics, 'the diagnostics are those of the bytes read');
    assert.match(
        shown.outcome,
        /^Not listed \(exit status 1\)\. The file has 10 bytes as read \(3,326 when chosen\)\.$/,
    );
    await assertNoErrors(t, page);
});

// Each policy forbids the worker through another directive, which the page
// names with its value: the first of worker-src, child-src, script-src and
// default-src that the policy has is the one that governs a worker. Each
// lets the page's own script run.
const forbiddingPolicies = [
    ["worker-src 'none'", "worker-src 'none'"],
    ["child-src 'none'", "child-src 'none'"],
    ["script-src 'unsafe-inline'", "script-src 'unsafe-inline'"],
    ["default-src 'unsafe-inline'; img-src data:", "default-src 'unsafe-inline'"],
    ["script-src 'unsafe-inline';  child-src   'self'", "child-src 'self'"],
];

browserCase('names the directive and its value of each policy that forbids the worker', async ({ t, page, work }) => {
    const built = readFileSync(pagePath, 'utf8');
    const ownPolicy = '<meta http-equiv="Content-Security-Policy"';
    assert.ok(built.includes(ownPolicy));
    const file = join(work, 'example.sys');
    writeFileSync(file, example);
    for (const [index, [policy, named]] of forbiddingPolicies.entries()) {
        // The site's policy, as a second one served with the page.
        const served = join(work, `served-${index}.html`);
        writeFileSync(
            served,
            built.replace(ownPolicy, `<meta http-equiv="Content-Security-Policy" content="${policy}">\n${ownPolicy}`),
        );
        await page.goto(pathToFileURL(served).href);
        await pick(page, [file]);
        const status = await page.evaluate(() => document.getElementById('status')?.textContent);
        assert.equal(
            status,
            'This page cannot list files here, so nothing is listed: the site that serves this page ' +
                `forbids the worker in which it lists files (its Content-Security-Policy says ${named}).`,
            policy,
        );
        assert.equal(await page.evaluate(() => document.querySelectorAll('section.file').length), 0);
        t.diagnostic(`${policy}: ${status}`);
    }
    // The engine reports each refusal as an error of its own.
    const errors = await page.errors();
    assert.deepEqual(
        errors.filter((error) => !/Content[- ]Security[- ]Policy/i.test(error)),
        [],
    );
});

// A listing replaced by the next choice gives back what it held (its Blob,
// index, view and link) without a forced collection: after the dense file,
// choosing the example brings the browser's processes, all of them, back
// to within 150 MiB of where they stood before, in seconds, where the
// engines' own collections took up to a minute.
browserCase.measured('gives back the memory of a replaced listing', async ({ t, browser, page, work }) => {
    const file = join(work, 'example.sys');
    writeFileSync(file, example);
    await pick(page, [file]);
    const measure = () => ({ all: browser.allMib(), page: browser.pageMib() });
    const before = measure();
    await pick(page, [join(filesDir, 'dense-64mib.sys')]);
    const shown = measure();
    await pick(page, [file]);
    const chosenAt = Date.now();
    const after = await waitUntil(
        async () => measure(),
        (now) => now.all <= before.all + 150,
        { timeout: 15000, every: 100 },
    );
    const mib = ({ all, page: ofPage }) => `${all.toFixed(0)} MiB (the page's process ${ofPage.toFixed(0)})`;
    const figures =
        `${mib(before)} before the dense file, ${mib(shown)} with it shown, ` +
        `${mib(after)} ${((Date.now() - chosenAt) / 1000).toFixed(1)} s after the example was chosen`;
    t.diagnostic(`${engine}: ${figures}`);
    if (engine === 'webkit' && after.all > before.all + 150) {
        // WebKitGTK's network process keeps the Blob's bytes, at times for
        // good, whatever the page lets go of: not yet mended.
        throw new Skip(`webkit: the listing's bytes stay in the network process: ${figures}`);
    }
    assert.ok(
        after.all <= before.all + 150,
        `the browser holds ${(after.all - before.all).toFixed(0)} MiB more than before`,
    );
    await assertNoErrors(t, page);
});

// Thousands of files cost no more a file than a few, in every engine: from
// when the page takes the choice, no task of the page, nor a pause of its
// timer, over 200 ms while 3,000 copies of the example are listed. What
// the browser does before, in taking in the files chosen, is its own.
browserCase.measured('lists 3,000 files with no task over 200 ms', async ({ t, page: browserPage, work }) => {
    const folder = join(work, 'copies');
    mkdirSync(folder);
    const paths = Array.from({ length: 3000 }, (_, index) => join(folder, `copy-${index}.sys`));
    for (const path of paths) {
        writeFileSync(path, example);
    }
    // WebDriver's WebKit gives up on so many paths at once: the bare view
    // takes them through the page's chooser.
    const bare = engine === 'webkit' ? await bareWebKitView(pageUrl, { width: 1100, height: 1000 }) : undefined;
    const page = bare ?? browserPage;
    try {
        await page.evaluate(() =>
            document.addEventListener(
                'change',
                () => {
                    window.cfgshowTest.chosenAt = performance.now();
                },
                { capture: true, once: true },
            ),
        );
        // What is measured is each task, not the whole: on a slow machine
        // the files may take minutes. What is shown of them is asked for in
        // sums, not file by file: an answer of 600 kB from the bare view
        // once never came whole on a loaded machine.
        await choose(page, paths);
        await page.waitFor('body[data-state="done"]', 400000);
        const { seconds, shown, whole, chosenAt, tasks, source } = await page.evaluate(() => ({
            seconds: Number(document.body.dataset.seconds),
            shown: document.querySelectorAll('section.file').length,
            whole: Array.from(document.querySelectorAll('section.file .outcome')).filter((outcome) =>
                outcome.textContent?.startsWith('Listed whole.'),
            ).length,
            chosenAt: window.cfgshowTest.chosenAt,
            tasks: window.cfgshowTest.longTasks.map(({ startTime, duration }) => ({ startTime, duration })),
            source: window.cfgshowTest.longTaskSource,
        }));
        noteLongTasks(t, source);
        // Of a task that took in the choice and then handed it to the
        // page, the page's part.
        const pagesParts = tasks
            .filter(({ startTime, duration }) => startTime + duration > chosenAt)
            .map(({ startTime, duration }) => startTime + duration - Math.max(startTime, chosenAt));
        const longest = Math.max(0, ...pagesParts);
        t.diagnostic(
            `${engine}: 3,000 files in ${seconds} s (${(seconds / 3).toFixed(1)} ms a file), the longest ` +
                `task ${longest.toFixed(0)} ms, ${pagesParts.filter((part) => part > 50).length} over 50 ms`,
        );
        assert.equal(shown, 3000);
        assert.equal(whole, 3000, 'every file is listed whole');
        assert.ok(longest <= 200, `a task of ${longest.toFixed(0)} ms held the page up`);
        await assertNoErrors(t, page);
    } finally {
        await bare?.close();
    }
});
