// The page as a person uses it, in each engine: files picked through its
// real file input (or dropped), what it shows and what it downloads checked
// against the native program.

import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';

import {
    assertNoErrors,
    browserCase,
    downloadAll,
    example,
    filesDir,
    linesOf,
    longestTask,
    native,
    noteLongTasks,
    pageUrl,
    choose,
    pick,
    shownFiles,
    shownLines,
    skipUnless,
    waitUntil,
} from './common.mjs';
import { bareWebKitView, can, engine, pause, why } from './engines.mjs';

// The example, copies of it cut to 3,000 and to 100 bytes, a file of about
// 20 MB and one beyond the 64 MiB that the page holds.
function inputs(work) {
    const folder = join(work, 'files');
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'example.sys'), example);
    writeFileSync(join(folder, 'example-3000.sys'), example.subarray(0, 3000));
    writeFileSync(join(folder, 'example-100.sys'), example.subarray(0, 100));
    return {
        example: join(folder, 'example.sys'),
        cut: join(folder, 'example-3000.sys'),
        short: join(folder, 'example-100.sys'),
        large: join(filesDir, 'large-20mb.sys'),
        beyond: join(filesDir, 'beyond-limit.sys'),
        dense: join(filesDir, 'dense-64mib.sys'),
    };
}

// Each download link already leads to its listing, a blob: URL the page
// set when the listing was shown, before anything is clicked.
async function assertLinksReady(page) {
    const hrefs = await page.evaluate(() =>
        Array.from(document.querySelectorAll('a[download]'), (link) => link.getAttribute('href')),
    );
    assert.ok(hrefs.length > 0, 'the page has download links');
    for (const href of hrefs) {
        assert.match(href ?? '', /^blob:/, 'a download link leads to its listing before any click');
    }
}

browserCase(
    'lists files as the program does and downloads each listing byte for byte',
    async ({ t, page, work }) => {
        const files = inputs(work);
        const paths = [files.example, files.cut, files.short, files.large, files.beyond];
        const names = paths.map((path) => basename(path));
        const { seconds, shown } = await pick(page, paths);
        // Each under its name, as the program shows it (in capitals) or as given.
        assert.deepEqual(
            shown.map((file) => file.name.toUpperCase()),
            names.map((name) => name.toUpperCase()),
            'the files are listed in the order picked',
        );
        const expected = paths.map((path) => native(path, work));
        await assertLinksReady(page);
        const saved = await downloadAll(t, page);
        assert.deepEqual(
            saved.map((file) => file.name),
            names.filter((_, index) => expected[index].listing.length > 0).map((name) => `${name}.lst`),
            'one download for each file with a listing, in the order of the files',
        );
        for (const [index, name] of names.entries()) {
            const { listing, diagnostics, status } = expected[index];
            assert.equal(shown[index].diagnostics, diagnostics, `the diagnostics of ${name}`);
            assert.equal(
                shown[index].outcome.startsWith('Listed whole.'),
                status === 0,
                `the outcome of ${name}: ${shown[index].outcome}`,
            );
            if (listing.length > 0) {
                const download = saved.find((file) => file.name === `${name}.lst`);
                assert.ok(download.bytes.equals(listing), `the download of ${name} is the program's listing`);
            }
        }
        // The example's Forward holds a carriage return, shown as its picture.
        assert.ok(expected[0].listing.includes('\r'));
        assert.ok(shown[0].text.includes('\u240d') && !shown[0].text.includes('\r'), 'the CR is shown as ␍');
        t.diagnostic(`listed ${names.join(', ')} in ${seconds} s`);
        for (const [index, name] of names.entries()) {
            t.diagnostic(
                `  ${name}: ${expected[index].listing.length} bytes of listing, status ${expected[index].status}`,
            );
        }
        if (page.requests === null) {
            t.diagnostic(why('requests'));
        } else {
            // A data: URL is the engine's own, and makes no connection.
            const left = page.requests.filter((url) => url !== pageUrl && !/^(blob|data):/.test(url));
            assert.deepEqual(left, [], 'no request left the page');
        }
        await assertNoErrors(t, page);
    },
    { downloads: true },
);

browserCase('lists dropped files and names a dropped folder', async ({ t, page, work }) => {
    skipUnless(can('drop'), 'drop');
    const files = inputs(work);
    const dropped = await pick(page, [files.short, files.example], { drop: true });
    assert.deepEqual(
        dropped.shown.map((file) => file.name.toUpperCase()),
        ['EXAMPLE-100.SYS', 'EXAMPLE.SYS'],
    );
    assert.equal(dropped.shown[0].diagnostics, native(files.short, work).diagnostics);
    assert.match(dropped.shown[1].outcome, /^Listed whole\./);
    const folder = join(work, 'a-folder.sys');
    mkdirSync(folder);
    const { shown } = await pick(page, [folder, files.example], { drop: true });
    assert.match(shown[0].outcome, /folders are not listed/);
    assert.match(shown[1].outcome, /^Listed whole\./);
    await assertNoErrors(t, page);
});

browserCase(
    'changes what is shown with the code page, never what is downloaded',
    async ({ t, page, work }) => {
        const files = inputs(work);
        await pick(page, [files.example]);
        const listing = native(files.example, work).listing;
        await page.select('#code-page', 'windows-1252');
        // The view draws the listing anew a frame or so later.
        const in1252 = await waitUntil(
            () => page.evaluate(() => document.querySelector('section.file .listing')?.textContent ?? ''),
            (text) => text.includes('\u240d'),
        );
        assert.ok(in1252.includes('\u240d'), 'the CR is shown as ␍ in Windows-1252');
        await assertLinksReady(page);
        const [saved] = await downloadAll(t, page);
        assert.ok(saved.bytes.equals(listing), 'the code page leaves the download as it was');
        await assertNoErrors(t, page);
    },
    { downloads: true },
);

// The screenshots, in the light and the dark scheme: a cut file, and the
// example scrolled to its Forward, whose CR shows as ␍; and the download
// link reached with Tab, which shows where the focus is.
async function screenshots(page, work, files, scheme) {
    await pick(page, [files.cut, files.example]);
    await page.evaluate(() => {
        const listings = /** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('.listing'));
        const listing = listings[listings.length - 1];
        listing.scrollTop = (listing.scrollHeight * 44) / 87;
    });
    await page.screenshot(join(work, `cfgshow${scheme}.png`));
    await pick(page, [files.example]);
    await page.focus('#code-page');
    await page.press('Tab');
    assert.equal(
        await page.evaluate(() => document.activeElement?.getAttribute('download')),
        'example.sys.lst',
        'Tab leads from the code page to the download',
    );
    await page.screenshot(join(work, `cfgshow${scheme}-keyboard.png`));
}

browserCase('takes its screenshots in the light scheme', async ({ t, page, work }) => {
    await screenshots(page, work, inputs(work), '');
    await assertNoErrors(t, page);
    t.diagnostic(`the screenshots: ${work}/cfgshow*.png`);
});

browserCase(
    'takes its screenshots in the dark scheme',
    async ({ t, page, work }) => {
        if (can('mediaEmulation')) {
            await page.setDark(true);
        } else {
            t.diagnostic(why('mediaEmulation'));
        }
        assert.ok(await page.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches), 'the scheme is dark');
        await screenshots(page, work, inputs(work), '-dark');
        await assertNoErrors(t, page);
        t.diagnostic(`the screenshots: ${work}/cfgshow-dark*.png`);
    },
    { dark: true },
);

browserCase('reads a file chosen again afresh', async ({ t, page, work }) => {
    const again = join(work, 'again.sys');
    writeFileSync(again, example);
    const first = await pick(page, [again]);
    assert.match(first.shown[0].outcome, /^Listed whole\./);
    writeFileSync(again, example.subarray(0, 100));
    const second = await pick(page, [again]);
    assert.equal(second.shown[0].diagnostics, native(again, work).diagnostics, 'the file is listed as it is now');
    assert.doesNotMatch(second.shown[0].outcome, /^Listed whole\./);
    await assertNoErrors(t, page);
});

// Names that a browser or a system would change or refuse, and 200 names
// from all of Unicode.
function awkwardNames() {
    const awkward = [
        'L'.repeat(239) + '.sys',
        'L'.repeat(243),
        'report\u202Eexe.sys',
        '.hidden.sys',
        '..sys',
        'CON',
        'con.sys',
        'LPT1.tar',
        'zero\u200Bwidth\uFEFF\u2066.sys',
        'trail.',
        'tab\there',
        'a<b>c:d"e|f?g*h~i\\j.sys',
    ];
    let seed = 0x5eed;
    const random = (below) => {
        seed = (seed * 1103515245 + 12345) % 2 ** 31;
        return seed % below;
    };
    const randomNames = new Set();
    while (randomNames.size < 200) {
        let name = '';
        for (let length = 1 + random(12); length > 0; length -= 1) {
            let code;
            do {
                code = 1 + random(0x10ffff);
            } while ((code >= 0xd800 && code <= 0xdfff) || code === 0x2f);
            name += String.fromCodePoint(code);
        }
        if (name !== '.' && name !== '..') {
            randomNames.add(name);
        }
    }
    return [...awkward, ...randomNames];
}

browserCase(
    'saves each listing under the name its link states',
    async ({ t, page, work }) => {
        let named = awkwardNames();
        if (engine === 'webkit') {
            // WebDriver hands the file input its paths one a line.
            named = named.filter((name) => !name.includes('\n'));
            t.diagnostic('webkit: names with a newline are left out, as WebDriver gives the paths one a line');
        }
        const folder = join(work, 'named');
        mkdirSync(folder);
        for (const name of named) {
            writeFileSync(join(folder, name), example);
        }
        const { shown } = await pick(
            page,
            named.map((name) => join(folder, name)),
        );
        await assertLinksReady(page);
        const saved = await downloadAll(t, page);
        assert.equal(saved.length, named.length);
        for (const [index, file] of shown.entries()) {
            const { listing } = native(join(folder, named[index]), work);
            assert.ok(saved[index].bytes.equals(listing), `the download for ${JSON.stringify(named[index])}`);
            const saveAs = file.download ?? '';
            assert.ok(Buffer.byteLength(saveAs) <= 200 && saveAs.endsWith('.lst'), saveAs);
            // The heading names the file as the program's listing does.
            const listed = /^# (.*) is a revision/m.exec(listing.toString())?.[1];
            assert.equal(file.name, listed, `the heading of ${JSON.stringify(named[index])}`);
        }
        const shownOf = (name) => shown[named.indexOf(name)];
        assert.equal(shownOf('report\u202Eexe.sys').name, 'REPORT\\xE2\\x80\\xAEEXE.SYS');
        assert.equal(shownOf('report\u202Eexe.sys').download, 'report_exe.sys.lst');
        assert.equal(shownOf('.hidden.sys').download, '_hidden.sys.lst');
        assert.equal(shownOf('CON').download, '_CON.lst');
        assert.equal(shownOf('tab\there').name, 'TAB\\tHERE');
        // Cut to fit, the two names of L's would be one: the second is told apart.
        assert.equal(shownOf('L'.repeat(239) + '.sys').download, `${'L'.repeat(196)}.lst`);
        assert.equal(shownOf('L'.repeat(243)).download, `${'L'.repeat(192)} (2).lst`);
        assert.equal(
            new Set(shown.map((file) => file.download)).size,
            shown.length,
            'the names stated in one run are distinct',
        );
        assert.equal(
            await page.evaluate(() => document.querySelector('section.file h2')?.firstElementChild?.localName),
            'bdi',
            'the name is isolated',
        );
        await assertNoErrors(t, page);
    },
    { downloads: true },
);

// It times the worker's end, so runs alone.
browserCase.measured('stops a run and lists the next choice', async ({ t, page, work }) => {
    const files = inputs(work);
    await choose(page, [files.dense, files.example]);
    await page.waitFor('#stop:not([hidden])');
    // Stop is clicked once the status names the file, after which it stays
    // where it is until the file is listed, which takes most of a second in
    // the fastest engine: the worker is busy reading or listing it then.
    await waitUntil(
        () => page.evaluate(() => document.getElementById('status')?.textContent ?? ''),
        (status) => /\(1 of 2\)…$/.test(status),
        { every: 20 },
    );
    // The worker's end is timed from when the page took the click, by the
    // clock that the page and the test share, as a driver's click may take
    // a while to return.
    await page.evaluate(() =>
        document.addEventListener(
            'click',
            () => {
                window.cfgshowTest.stopClickedAt = performance.timeOrigin + performance.now();
            },
            { capture: true, once: true },
        ),
    );
    await page.click('#stop');
    for (const waitedFrom = Date.now(); page.workerCount() > 0 && Date.now() - waitedFrom < 5000;) {
        await pause(5);
    }
    const endedIn = Date.now() - (await page.evaluate(() => window.cfgshowTest.stopClickedAt));
    t.diagnostic(`the worker ended ${endedIn.toFixed(0)} ms after the page took the click on Stop`);
    assert.ok(endedIn <= 300, `the worker ended ${endedIn.toFixed(0)} ms after the page took the click on Stop`);
    await page.waitFor('body[data-state="stopped"]');
    assert.equal(
        await page.evaluate(() => document.getElementById('status')?.textContent),
        'Stopped: 0 of 2 files listed.',
    );
    assert.equal(await page.evaluate(() => document.querySelectorAll('section.file').length), 0);
    assert.ok(await page.evaluate(() => document.getElementById('stop')?.hidden));
    const after = await pick(page, [files.example]);
    assert.match(after.shown[0].outcome, /^Listed whole\./);
    await assertNoErrors(t, page);
});

// While the dense file and the one beyond the limit are listed, shown and
// taken to their end, the page answers, no task holds it up for over
// 200 ms, and the page's process stays within twice the listing and
// 400 MiB; a file deleted while the one before it is listed is named so.
browserCase.measured(
    'stays responsive and within its memory on the dense files',
    async ({ t, browser, page, work }) => {
        const files = inputs(work);
        // The dense file's listing measured, not held through the case: 384 MiB.
        const [denseListingSize, denseLines] = ((listing) => [listing.length, linesOf(listing).count])(
            native(files.dense, work).listing,
        );
        const doomed = join(work, 'doomed.sys');
        writeFileSync(doomed, example);
        const watched = browser.watchMemory();
        const chosenAt = Date.now();
        await choose(page, [files.dense, doomed, files.beyond]);
        rmSync(doomed);
        // The status names the first file while it is listed (the page may say
        // first that it lists 3 files); listing 64 MiB takes seconds.
        const statusDuring = await waitUntil(
            () => page.evaluate(() => document.getElementById('status')?.textContent ?? ''),
            (status) => status !== 'Listing 3 files…',
            { every: 20 },
        );
        assert.match(statusDuring, /^Listing dense-64mib\.sys \(1 of 3\)…$/i);
        const answered = await page.evaluate(
            () =>
                new Promise((resolve) => {
                    const asked = performance.now();
                    setTimeout(() => resolve(performance.now() - asked), 0);
                }),
        );
        assert.ok(answered < 200, `the page took ${answered} ms to answer while listing`);
        // A figure, not a check: how long the dense file takes from its choice
        // to its last line on screen. Once its outcome is shown, when the
        // status moves on to the next file, and its view has laid out its
        // first lines (before which it takes no key), End takes its listing
        // (the only one: the other two files have none) to its end, where the
        // last line is laid out whole with the view scrolled as far as it goes.
        await waitUntil(
            () => page.evaluate(() => document.getElementById('status')?.textContent ?? ''),
            (status) => !/\(1 of 3\)…$/.test(status),
            { every: 5 },
        );
        await page.waitFor('section.file .listing[data-state="shown"] .block');
        await page.focus('section.file .listing');
        await page.press('End');
        /** @param {ReturnType<typeof shownLines>} shown */
        const atLastLine = (shown) =>
            shown.lines.length > 0 &&
            shown.lines[shown.lines.length - 1].number === denseLines - 1 &&
            shown.scrollTop >= shown.lastScrollTop - 1;
        const atEnd = await waitUntil(() => page.evaluate(shownLines), atLastLine, { every: 5 });
        const lastShownAt = Date.now();
        assert.ok(atLastLine(atEnd), `End shows line ${denseLines} of the dense file: ${JSON.stringify(atEnd.lines)}`);
        t.diagnostic(`the dense 64 MiB file's last line shown ${lastShownAt - chosenAt} ms after its choice`);
        await page.waitFor('body[data-state="done"]');
        const peakMib = watched.stop();
        const shown = await page.evaluate(shownFiles);
        assert.match(shown[0].outcome, /^Listed whole\./);
        // Firefox at times breaks off reading a deleted file rather than find
        // it gone, which the page says as such.
        assert.match(
            shown[1].outcome,
            engine === 'firefox' ? /no longer there|broke off reading it/ : /no longer there/,
        );
        assert.equal(shown.length, 3);
        const { longest, source } = await longestTask(page);
        noteLongTasks(t, source);
        const denseMib = denseListingSize / 2 ** 20;
        t.diagnostic(
            `the dense 64 MiB file: ${denseMib.toFixed(0)} MiB of listing; the page's process at most ` +
                `${peakMib.toFixed(0)} MiB resident; the longest task on the page ${longest.toFixed(0)} ms`,
        );
        assert.ok(peakMib < 2 * denseMib + 400, `the page's process took ${peakMib.toFixed(0)} MiB`);
        assert.ok(longest <= 200, `a task of ${longest.toFixed(0)} ms held the page up`);
        await assertNoErrors(t, page);
    },
);

// On a phone's screen the file chooser shows first, nothing but a listing's
// lines needs scrolling sideways, and the run's status is brought into view.
// Where the browser's window goes no narrower, the page is in a bare view of
// the engine, and the file is picked through the page's own chooser.
browserCase('reflows to a screen 320 px wide', async ({ t, page, work }) => {
    if (can('narrow')) {
        await page.setViewport(320, 640);
        await page.goto(pageUrl);
        await reflows(t, page, work);
        return;
    }
    t.diagnostic(why('narrow'));
    const bare = await bareWebKitView(pageUrl, { width: 320, height: 640 });
    try {
        await reflows(t, bare, work);
    } finally {
        await bare.close();
    }
});

async function reflows(t, page, work) {
    assert.equal(await page.evaluate(() => innerWidth), 320);
    const chooser = await page.evaluate(() => document.getElementById('files')?.getBoundingClientRect().toJSON());
    assert.ok(chooser.bottom <= 640 && chooser.right <= 320, `the file chooser is at ${JSON.stringify(chooser)}`);
    const longNamed = join(work, 'long', 'W'.repeat(200));
    mkdirSync(dirname(longNamed));
    writeFileSync(longNamed, example);
    await pick(page, [longNamed]);
    assert.ok(
        (await page.evaluate(() => document.documentElement.scrollWidth)) <= 320,
        'the page is no wider than 320 px',
    );
    const status = await page.evaluate(() => document.getElementById('status')?.getBoundingClientRect().toJSON());
    assert.ok(status.top >= 0 && status.bottom <= 640, `the status is at ${JSON.stringify(status)}`);
    await page.screenshot(join(work, 'cfgshow-320.png'));
    await assertNoErrors(t, page);
}

// The worker is made to fail to compile the module, from a script that runs
// before the page's own.
browserCase('reports a lister that cannot be loaded and stays usable', async ({ page, work }) => {
    skipUnless(can('preload'), 'preload');
    await page.preload(() => {
        const make = URL.createObjectURL;
        URL.createObjectURL = (blob) => {
            const failure =
                'WebAssembly.compile = () => Promise.reject(new WebAssembly.CompileError("made to fail"));\n';
            return make(
                blob instanceof Blob && /javascript/.test(blob.type)
                    ? new Blob([failure, blob], { type: blob.type })
                    : blob,
            );
        };
    });
    await page.goto(pageUrl);
    const files = inputs(work);
    for (let attempt = 0; attempt < 2; attempt += 1) {
        await page.evaluate(() => delete document.body.dataset.state);
        await page.pick([files.example]);
        await page.waitFor('body[data-state="done"]', 60000);
        assert.match(
            await page.evaluate(() => document.getElementById('status')?.textContent),
            /^The lister could not be loaded in this page, so nothing is listed: made to fail$/,
        );
        assert.ok(await page.evaluate(() => document.getElementById('stop')?.hidden));
    }
});
