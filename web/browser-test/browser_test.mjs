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
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import puppeteer from 'puppeteer-core';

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
// memory too.
function native(name) {
    let directory = inputs;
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

const user_data_dir = mkdtempSync(join(tmpdir(), 'cfgshow-chromium-'));
const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    userDataDir: user_data_dir,
    args: [
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        // Chromium's sandbox refuses to run as root.
        ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
    ],
});

let failed = false;
try {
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
    async function pick(paths, { drop = false } = {}) {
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
        await page.waitForSelector('body[data-state="done"]', { timeout: 60000 });
        const seconds = Number(await page.$eval('body', (body) => body.dataset.seconds));
        const shown = await page.$$eval('section.file', (sections) =>
            sections.map((section) => ({
                name: section.querySelector('h2').textContent,
                outcome: section.querySelector('.outcome').textContent,
                diagnostics: section.querySelector('.diagnostics')?.textContent ?? '',
                download: section.querySelector('a[download]')?.getAttribute('download') ?? null,
                text: section.querySelector('.listing')?.textContent ?? '',
            })),
        );
        return { seconds, shown };
    }

    async function download_all() {
        const links = await page.$$('a[download]');
        const bytes = [];
        for (const link of links) {
            const name = await link.evaluate((a) => a.getAttribute('download'));
            const before = finished_downloads.size;
            await link.click();
            const started = Date.now();
            while (![...finished_downloads.values()].slice(before).some((d) => d.state === 'completed')) {
                assert.ok(Date.now() - started < 30000, `the download of ${name} did not finish`);
                await new Promise((done) => setTimeout(done, 50));
            }
            bytes.push({ name, bytes: readFileSync(join(downloads, name)) });
            rmSync(join(downloads, name));
        }
        return bytes;
    }

    const { seconds, shown } = await pick(names.map((name) => join(inputs, name)));
    assert.deepEqual(shown.map((file) => file.name), names, 'the files are listed in the order picked');
    const expected = names.map(native);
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
    // The resident memory of the browser and every process under it.
    const processes = spawnSync('ps', ['-e', '-o', 'pid=,ppid=,rss=']).stdout.toString().trim().split('\n')
        .map((line) => line.trim().split(/\s+/).map(Number));
    const tree = new Set([browser.process().pid]);
    for (let grown = true; grown;) {
        grown = false;
        for (const [pid, ppid] of processes) {
            if (tree.has(ppid) && !tree.has(pid)) {
                tree.add(pid);
                grown = true;
            }
        }
    }
    const resident_mib = processes.filter(([pid]) => tree.has(pid)).reduce((sum, [, , rss]) => sum + rss, 0) / 1024;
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

    const left = requests.filter((url) => url !== page_url && !url.startsWith('blob:'));
    assert.deepEqual(left, [], 'no request left the page');
    assert.deepEqual(console_errors, [], 'the console has no error');
    console.log(`browser test passed: ${requests.length} requests, all of them the page's own; screenshot ${join(work_dir, 'cfgshow.png')}`);
} catch (error) {
    failed = true;
    console.error(error);
} finally {
    await browser.close();
    rmSync(user_data_dir, { recursive: true, force: true });
}
process.exitCode = failed ? 1 : 0;
