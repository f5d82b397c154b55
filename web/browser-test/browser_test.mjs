// Drives the page in the system's chromium, headless: picks files through
// its real file input, and checks what it shows and what it downloads
// against the native program.
//
//   node browser_test.mjs PAGE PROGRAM WORK_DIR FILE...
//
// PAGE is the built cfgshow.html, opened from disk; PROGRAM the native
// cfgshow. The files listed are the example, copies of it cut to 3,000 and
// to 100 bytes, and each FILE after them (a file of about 20 MB, say); a
// FILE whose name begins with "beyond" must be more than the 64 MiB that
// the program holds in memory. WORK_DIR receives the downloads, a copy of
// each file under the name it is listed by, and the screenshot cfgshow.png.

import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { inChromium, chromiumProcesses, watchRenderer } from './chromium.mjs';

import { denseFile, entriesWithin } from './dense_file.mjs';

const [page_path, program, work_dir, ...extra_files] = process.argv.slice(2).map((path) => resolve(path));
const source_dir = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const inputs = join(work_dir, 'files');
const downloads = join(work_dir, 'downloads');
rmSync(work_dir, { recursive: true, force: true });
mkdirSync(inputs, { recursive: true });
mkdirSync(downloads);

// The files to list, in the order they are picked.
const example = readFileSync(join(source_dir, 'examples', 'example.sys'));
writeFileSync(join(inputs, 'example.sys'), example);
writeFileSync(join(inputs, 'example-3000.sys'), example.subarray(0, 3000));
writeFileSync(join(inputs, 'example-100.sys'), example.subarray(0, 100));
for (const file of extra_files) {
    copyFileSync(file, join(inputs, basename(file)));
}
const names = ['example.sys', 'example-3000.sys', 'example-100.sys', ...extra_files.map((file) => basename(file))];

// What the native program writes for each, run where the file is, by its
// name. A file beyond the limit is held in memory by the page, so it is given
// to the program through a pipe of the same name, which the program holds in
// memory too. The files are in `directory`, `inputs` unless it is given.
function native(name, directory = inputs) {
    let feeder;
    if (name.startsWith('beyond')) {
        directory = join(work_dir, 'pipe');
        mkdirSync(directory, { recursive: true });
        assert.equal(spawnSync('mkfifo', [join(directory, name)]).status, 0);
        feeder = spawn('sh', ['-c', 'cat "$1" >"$2" 2>/dev/null || true', 'sh', join(inputs, name), join(directory, name)]);
    }
    const run = spawnSync(program, [name], { cwd: directory, maxBuffer: 1 << 30 });
    feeder?.kill();
    assert.equal(run.error, undefined);
    const banner_end = run.stderr.indexOf('\n\n') + 2;
    return { listing: run.stdout, diagnostics: run.stderr.subarray(banner_end).toString(), status: run.status };
}

// The size of the native program's listing of a file.
function native_size(path) {
    const run = spawnSync(program, [basename(path)], { cwd: dirname(path), maxBuffer: 1 << 30 });
    assert.equal(run.status, 0);
    return run.stdout.length;
}

await inChromium(async (browser) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1100, height: 1000 });
    const page_url = pathToFileURL(page_path).href;

    // Every request the page makes, and every console error.
    const requests = [];
    const console_errors = [];
    page.on('request', (request) => requests.push(request.url()));
    page.on('console', (message) => {
        if (message.type() === 'error') {
            console_errors.push(message.text());
        }
    });
    page.on('pageerror', (error) => console_errors.push(String(error)));

    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
    const finished_downloads = new Map();
    cdp.on('Browser.downloadWillBegin', ({ guid, suggestedFilename }) => finished_downloads.set(guid, { name: suggestedFilename }));
    cdp.on('Browser.downloadProgress', ({ guid, state }) => {
        const download = finished_downloads.get(guid);
        if (download && state !== 'inProgress') {
            download.state = state;
        }
    });

    await page.goto(page_url, { waitUntil: 'load' });
    const title = await page.title();
    assert.match(title, /^cfgshow \d+\.\d+/);

    // Picks the files through the page's own input, or drops them on the
    // page, and waits until they are all listed; gives the page's report of
    // each.
    const page_cdp = await page.createCDPSession();
    async function pick(paths, { drop = false, until = 'done' } = {}) {
        await page.evaluate(() => delete document.body.dataset.state);
        if (drop) {
            const data = { items: [], files: paths, dragOperationsMask: 1 };
            for (const type of ['dragEnter', 'dragOver', 'drop']) {
                await page_cdp.send('Input.dispatchDragEvent', { type, x: 500, y: 600, data });
            }
        } else {
            const input = await page.$('#files');
            await input.uploadFile(...paths);
        }
        if (until === null) {
            return null;
        }
        await page.waitForSelector(`body[data-state="${until}"]`, { timeout: 120000 });
        const seconds = Number(await page.$eval('body', (body) => body.dataset.seconds));
        const shown = await page.$$eval('section.file', (sections) =>
            sections.map((section) => ({
                name: section.querySelector('h2').textContent,
                outcome: section.querySelector('.outcome').textContent,
                diagnostics: section.querySelector('.diagnostics')?.textContent ?? '',
                download: section.querySelector('a[download]')?.getAttribute('download') ?? null,
                link: section.querySelector('a[download]')?.textContent ?? null,
                text: section.querySelector('.listing')?.textContent ?? '',
            })),
        );
        return { seconds, shown };
    }

    // Each download completes under the name its link states. Chromium
    // takes no more than ten downloads a second from a page, so the clicks
    // come no faster.
    let last_click = 0;
    async function download_all() {
        const links = await page.$$('a[download]');
        const bytes = [];
        for (const link of links) {
            const [name, stated] = await link.evaluate((a) => [a.getAttribute('download'), a.textContent]);
            assert.equal(stated, `Download ${name}`, 'the link states the name it saves under');
            const before = finished_downloads.size;
            await new Promise((done) => setTimeout(done, Math.max(0, last_click + 110 - Date.now())));
            last_click = Date.now();
            await link.click();
            const started = Date.now();
            let download;
            while ((download = [...finished_downloads.values()].slice(before).find((d) => d.state !== undefined)) === undefined) {
                assert.ok(Date.now() - started < 30000, `the download of ${JSON.stringify(name)} (${[...name].map((c) => c.codePointAt(0).toString(16))}) did not finish, after ${bytes.length}`);
                await new Promise((done) => setTimeout(done, 20));
            }
            assert.equal(download.state, 'completed', `the download of ${JSON.stringify(name)}`);
            assert.equal(download.name, name, 'the browser saves under the name the page gave');
            bytes.push({ name, bytes: readFileSync(join(downloads, name)) });
            rmSync(join(downloads, name));
        }
        return bytes;
    }

    const { seconds, shown } = await pick(names.map((name) => join(inputs, name)));
    assert.deepEqual(shown.map((file) => file.name), names, 'the files are listed in the order picked');
    const expected = names.map((name) => native(name));
    const saved = await download_all();
    assert.deepEqual(
        saved.map((file) => file.name),
        names.filter((_, index) => expected[index].listing.length > 0).map((name) => `${name}.lst`),
        'one download for each file with a listing, in the order of the files',
    );
    for (const [index, name] of names.entries()) {
        const { listing, diagnostics, status } = expected[index];
        const file = shown[index];
        assert.equal(file.diagnostics, diagnostics, `the diagnostics of ${name}`);
        assert.equal(file.outcome.startsWith('Listed whole.'), status === 0, `the outcome of ${name}: ${file.outcome}`);
        if (listing.length > 0) {
            const download = saved.find((saved_file) => saved_file.name === `${name}.lst`);
            assert.ok(download.bytes.equals(listing), `the download of ${name} is the program's listing`);
        }
    }
    // The example's Forward holds a carriage return, shown as its picture.
    assert.ok(expected[0].listing.includes('\r'));
    assert.ok(shown[0].text.includes('\u240d') && !shown[0].text.includes('\r'), 'the CR is shown as ␍');
    console.log(`listed ${names.join(', ')} in ${seconds} s`);
    for (const [index, name] of names.entries()) {
        console.log(`  ${name}: ${expected[index].listing.length} bytes of listing, status ${expected[index].status}`);
    }
    const metrics = await page.metrics();
    const resident_mib = chromiumProcesses(browser).reduce((sum, { kib }) => sum + kib, 0) / 1024;
    console.log(`  after listing: JavaScript heap ${(metrics.JSHeapUsedSize / 2 ** 20).toFixed(0)} MiB used, ` +
        `DOM ${metrics.Nodes} nodes, chromium's processes ${resident_mib.toFixed(0)} MiB resident`);

    // Files dropped on the page are listed as those picked.
    const dropped = await pick(['example-100.sys', 'example.sys'].map((name) => join(inputs, name)), { drop: true });
    assert.deepEqual(dropped.shown.map((file) => file.name), ['example-100.sys', 'example.sys']);
    assert.equal(dropped.shown[0].diagnostics, expected[2].diagnostics);
    assert.equal(dropped.shown[1].text, shown[0].text);

    // Another code page changes what is shown, never what is downloaded.
    await page.select('#code-page', 'windows-1252');
    const text_1252 = await page.$eval('section.file .listing', (listing) => listing.textContent);
    assert.ok(text_1252.includes('\u240d'));
    const saved_again = await download_all();
    assert.ok(saved_again[0].bytes.equals(expected[0].listing), 'the code page leaves the download as it was');
    await page.select('#code-page', 'cp437');

    // The screenshots, in the light and the dark scheme: a cut file, and the
    // example scrolled to its Forward, whose CR shows as ␍.
    await pick(['example-3000.sys', 'example.sys'].map((name) => join(inputs, name)));
    await page.$$eval('.listing', (listings) => {
        const listing = listings[listings.length - 1];
        listing.scrollTop = (listing.scrollHeight * 44) / 87;
    });
    await page.screenshot({ path: join(work_dir, 'cfgshow.png') });
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    await page.screenshot({ path: join(work_dir, 'cfgshow-dark.png') });

    // The listing of a file is read afresh when the same file is chosen
    // again, after it changed.
    const again = join(inputs, 'again.sys');
    writeFileSync(again, example);
    const first = await pick([again]);
    assert.ok(first.shown[0].outcome.startsWith('Listed whole.'));
    writeFileSync(again, example.subarray(0, 100));
    const second = await pick([again]);
    assert.equal(second.shown[0].diagnostics, expected[2].diagnostics.replaceAll('EXAMPLE-100.SYS', 'AGAIN.SYS'),
        'the file chosen again is listed as it is now');

    // Names that a browser or a system would change or refuse, and names
    // from all of Unicode: each listing is saved under the name its link
    // states, and the heading shows the file's name with what is unseen
    // written out.
    const named_dir = join(work_dir, 'named');
    mkdirSync(named_dir);
    const awkward = ['L'.repeat(239) + '.sys', 'L'.repeat(243), 'report\u202Eexe.sys', '.hidden.sys', '..sys', 'CON',
        'con.sys', 'LPT1.tar', 'zero\u200Bwidth\uFEFF\u2066.sys', 'trail.', 'tab\there', 'a<b>c:d"e|f?g*h~i\\j.sys'];
    let seed = 0x5eed;
    const random = (below) => {
        seed = (seed * 1103515245 + 12345) % 2 ** 31;
        return seed % below;
    };
    const random_names = new Set();
    while (random_names.size < 200) {
        let name = '';
        for (let length = 1 + random(12); length > 0; length -= 1) {
            let code;
            do {
                code = 1 + random(0x10ffff);
            } while ((code >= 0xd800 && code <= 0xdfff) || code === 0x2f);
            name += String.fromCodePoint(code);
        }
        if (name !== '.' && name !== '..') {
            random_names.add(name);
        }
    }
    const named = [...awkward, ...random_names];
    for (const name of named) {
        writeFileSync(join(named_dir, name), example);
    }
    const named_run = await pick(named.map((name) => join(named_dir, name)));
    const saved_named = await download_all();
    assert.equal(saved_named.length, named.length);
    for (const [index, file] of named_run.shown.entries()) {
        assert.ok(saved_named[index].bytes.equals(native(named[index], named_dir).listing),
            `the download for ${JSON.stringify(named[index])}`);
        assert.ok(Buffer.byteLength(file.download) <= 200 && file.download.endsWith('.lst'), file.download);
        assert.ok(!/[\p{Cc}\p{Cf}]/u.test(file.name), `the heading of ${JSON.stringify(named[index])} shows no unseen character`);
    }
    const shown_of = (name) => named_run.shown[named.indexOf(name)];
    assert.equal(shown_of('report\u202Eexe.sys').name, 'report\\xE2\\x80\\xAEexe.sys');
    assert.equal(shown_of('report\u202Eexe.sys').download, 'report_exe.sys.lst');
    assert.equal(shown_of('.hidden.sys').download, '_hidden.sys.lst');
    assert.equal(shown_of('CON').download, '_CON.lst');
    assert.equal(shown_of('tab\there').name, 'tab\\there');
    assert.equal(shown_of('L'.repeat(243)).download, `${'L'.repeat(196)}.lst`);
    assert.equal(await page.$eval('section.file h2', (h2) => h2.firstElementChild.localName), 'bdi', 'the name is isolated');

    // The screenshots of the keyboard's way through the page: the download
    // link reached with Tab shows where the focus is.
    await pick(['example.sys'].map((name) => join(inputs, name)));
    await page.focus('#code-page');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('download')), 'example.sys.lst');
    await page.screenshot({ path: join(work_dir, 'cfgshow-keyboard.png') });
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);

    // A folder dropped is named as one, and a file deleted after it was
    // chosen is named as no longer there; the files around them are listed.
    const folder = join(work_dir, 'a-folder.sys');
    mkdirSync(folder);
    const doomed = join(work_dir, 'doomed.sys');
    writeFileSync(doomed, example);
    await pick([folder, join(inputs, 'example.sys')], { drop: true });
    const folder_shown = await page.$$eval('section.file .outcome', (outcomes) => outcomes.map((p) => p.textContent));
    assert.match(folder_shown[0], /folders are not listed/);
    assert.match(folder_shown[1], /^Listed whole\./);

    // The dense file: about 400 MB of listing, which takes seconds.
    const dense = join(work_dir, 'dense-64mib.sys');
    writeFileSync(dense, denseFile(example, entriesWithin(64 * 2 ** 20)));
    // Stop ends a run, and the page goes on: the next choice is listed.
    await pick([dense, join(inputs, 'example.sys')], { until: null });
    await page.waitForSelector('#stop:not([hidden])');
    await page.click('#stop');
    await page.waitForSelector('body[data-state="stopped"]');
    assert.equal(await page.$eval('#status', (status) => status.textContent), 'Stopped: 0 of 2 files listed.');
    assert.equal(await page.$$eval('section.file', (sections) => sections.length), 0);
    assert.ok(await page.$eval('#stop', (stop) => stop.hidden));
    const after_stop = await pick([join(inputs, 'example.sys')]);
    assert.match(after_stop.shown[0].outcome, /^Listed whole\./);

    // While the dense file and the one beyond the limit are listed, shown
    // and taken to their end, no task holds the page up for over 200 ms and
    // the renderer stays within twice the listing and 400 MiB; a file
    // deleted while the one before it is still being listed is named so.
    const dense_listing_size = native_size(dense);
    await page.evaluate(() => {
        window.longTasks = [];
        new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((entry) => entry.duration)))
            .observe({ type: 'longtask' });
    });
    const watched = watchRenderer(browser);
    // The file beyond the limit comes last, read as far as the program
    // would hold it.
    const beyond = names.filter((name) => name.startsWith('beyond')).map((name) => join(inputs, name));
    await pick([dense, doomed, ...beyond], { until: null });
    rmSync(doomed);
    const status_during = await page.$eval('#status', (status) => status.textContent);
    assert.equal(status_during, `Listing dense-64mib.sys (1 of ${2 + beyond.length})…`);
    // The page answers while the file is listed: what it is given to do
    // runs at once.
    const answered = await page.evaluate(() => new Promise((resolve) => {
        const asked = performance.now();
        setTimeout(() => resolve(performance.now() - asked), 0);
    }));
    assert.ok(answered < 200, `the page took ${answered} ms to answer while listing`);
    await page.waitForSelector('body[data-state="done"]', { timeout: 120000 });
    const peak_mib = watched.stop();
    const dense_outcomes = await page.$$eval('section.file .outcome', (outcomes) => outcomes.map((p) => p.textContent));
    assert.match(dense_outcomes[0], /^Listed whole\./);
    assert.match(dense_outcomes[1], /no longer there/);
    assert.equal(dense_outcomes.length, 2 + beyond.length);
    await page.focus('section.file .listing');
    await page.keyboard.press('End');
    await new Promise((done) => setTimeout(done, 500));
    const long_tasks = await page.evaluate(() => window.longTasks);
    const longest = Math.max(0, ...long_tasks);
    const dense_mib = dense_listing_size / 2 ** 20;
    console.log(`  the dense 64 MiB file: ${dense_mib.toFixed(0)} MiB of listing; the renderer's peak ` +
        `${peak_mib.toFixed(0)} MiB resident; the longest task on the page ${longest.toFixed(0)} ms`);
    assert.ok(peak_mib < 2 * dense_mib + 400, `the renderer took ${peak_mib.toFixed(0)} MiB`);
    assert.ok(longest <= 200, `a task of ${longest.toFixed(0)} ms held the page up`);

    rmSync(dense);

    // On a phone's screen the file chooser shows first, nothing but a
    // listing's lines needs scrolling sideways, and the run's status is
    // brought into view.
    await page.setViewport({ width: 320, height: 640 });
    await page.goto(page_url, { waitUntil: 'load' });
    const chooser = await page.$eval('#files', (input) => input.getBoundingClientRect().toJSON());
    assert.ok(chooser.bottom <= 640 && chooser.right <= 320, `the file chooser is at ${JSON.stringify(chooser)}`);
    const long_named = join(work_dir, 'long', `${'W'.repeat(200)}`);
    mkdirSync(dirname(long_named));
    writeFileSync(long_named, example);
    await pick([long_named]);
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= 320, 'the page is no wider than 320 px');
    const status_box = await page.$eval('#status', (status) => status.getBoundingClientRect().toJSON());
    assert.ok(status_box.top >= 0 && status_box.bottom <= 640, `the status is at ${JSON.stringify(status_box)}`);
    await page.screenshot({ path: join(work_dir, 'cfgshow-320.png') });
    await page.setViewport({ width: 1100, height: 1000 });

    // A lister that cannot be loaded is reported, and the page stays usable:
    // the worker is made to fail to compile the module.
    const failing = await browser.newPage();
    await failing.evaluateOnNewDocument(() => {
        const make = URL.createObjectURL;
        URL.createObjectURL = (blob) => {
            const failure = 'WebAssembly.compile = () => Promise.reject(new WebAssembly.CompileError("made to fail"));\n';
            return make(blob.type === 'text/javascript' ? new Blob([failure, blob], { type: blob.type }) : blob);
        };
    });
    await failing.goto(page_url, { waitUntil: 'load' });
    for (let attempt = 0; attempt < 2; attempt += 1) {
        await failing.evaluate(() => delete document.body.dataset.state);
        await (await failing.$('#files')).uploadFile(join(inputs, 'example.sys'));
        await failing.waitForSelector('body[data-state="done"]', { timeout: 60000 });
        assert.match(await failing.$eval('#status', (status) => status.textContent),
            /^The lister could not be loaded in this page, so nothing is listed: made to fail$/);
        assert.ok(await failing.$eval('#stop', (stop) => stop.hidden));
    }
    await failing.close();

    const left = requests.filter((url) => url !== page_url && !url.startsWith('blob:'));
    assert.deepEqual(left, [], 'no request left the page');
    assert.deepEqual(console_errors, [], 'the console has no error');
    console.log(`browser test passed: ${requests.length} requests, all of them the page's own; screenshot ${join(work_dir, 'cfgshow.png')}`);
});
