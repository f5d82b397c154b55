// Drives the page's listing view in the system's chromium, headless, on
// listings far longer than a browser lays out: picks each file through the
// page's real file input, moves through its listing with End, Home, the
// arrows, Page Down, the wheel and the scroll bar, and checks the lines on
// screen against the native program's listing, line by line.
//
//   node view_test.mjs PAGE PROGRAM WORK_DIR [FILE...]
//
// PAGE is the built cfgshow.html, opened from disk; PROGRAM the native
// cfgshow. Listed are the example, dense files of 64 and 256 Forward entries
// and one of nearly 64 MiB (dense_file.mjs writes them into WORK_DIR/files,
// the largest only when it is not there yet), then each FILE (a real file of
// about 20 MB, say). WORK_DIR keeps the files, and a screenshot of each
// listing's end.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, openSync, closeSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { inChromium, rendererMib, watchRenderer } from './chromium.mjs';

import { denseFile, entriesWithin } from './dense_file.mjs';

const [page_path, program, work_dir, ...extra_files] = process.argv.slice(2).map((path) => resolve(path));
const source_dir = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const inputs = join(work_dir, 'files');
mkdirSync(inputs, { recursive: true });

const example = readFileSync(join(source_dir, 'examples', 'example.sys'));
const dense = [['dense-64.sys', 64], ['dense-256.sys', 256], ['dense-64mib.sys', entriesWithin(64 * 2 ** 20)]];
writeFileSync(join(inputs, 'example.sys'), example);
for (const [name, entries] of dense) {
    if (!existsSync(join(inputs, name))) {
        writeFileSync(join(inputs, name), denseFile(example, entries));
    }
}
const files = [join(inputs, 'example.sys'), ...dense.map(([name]) => join(inputs, name)), ...extra_files];

// The native program's listing of a file, run where the file is, by its name.
function native(file) {
    const listing_path = join(work_dir, `${basename(file)}.lst`);
    const out = openSync(listing_path, 'w');
    const run = spawnSync(program, [basename(file)], { cwd: dirname(file), stdio: ['ignore', out, 'ignore'] });
    closeSync(out);
    assert.equal(run.status, 0, `the program lists ${file} whole`);
    const listing = readFileSync(listing_path);
    rmSync(listing_path);
    return listing;
}

// The lines of a listing, found by counting its newlines: every 1024th
// line's start, the number of lines, and the text of any line.
function linesOf(listing) {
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


// In the page: the lines on screen in the last listing, whole, each with
// its number as the view places it.
function shownLines() {
    const listings = document.querySelectorAll('.listing');
    const listing = listings[listings.length - 1];
    const box = listing.getBoundingClientRect();
    const top = box.top + listing.clientTop;
    const bottom = top + listing.clientHeight;
    const lineHeight = parseFloat(getComputedStyle(listing).lineHeight);
    const lines = [];
    for (const block of listing.querySelectorAll('.block')) {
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
    return {
        lines,
        pageLines: Math.floor(listing.clientHeight / lineHeight) - 1,
        elements: listing.querySelectorAll('*').length,
        scrollHeight: listing.scrollHeight,
        lineHeight,
    };
}

// In the page: what the last listing's scroll position maps onto, the
// scroll range proportionally onto the listing's height.
function scrollMapping() {
    const listings = document.querySelectorAll('.listing');
    const listing = listings[listings.length - 1];
    const lineHeight = parseFloat(getComputedStyle(listing).lineHeight);
    const padding = parseFloat(getComputedStyle(listing.firstElementChild).paddingTop);
    return {
        scrollTop: listing.scrollTop,
        lineHeight,
        padding,
        lastOffset: Number(listing.dataset.lines) * lineHeight + 2 * padding - listing.clientHeight,
        lastScrollTop: listing.scrollHeight - listing.clientHeight,
    };
}

// In the page: scrolls the last listing to `scrollTop`.
function scrollLastListing(scrollTop) {
    const listings = document.querySelectorAll('.listing');
    listings[listings.length - 1].scrollTop = scrollTop;
}

// The mapping both ways: the scroll position that puts a line on top, and
// the line (fractional) on top at the mapping's scroll position.
const scrollTopOfLine = ({ lineHeight, padding, lastOffset, lastScrollTop }, line) =>
    ((padding + line * lineHeight) / lastOffset) * lastScrollTop;
const lineAtScrollTop = ({ scrollTop, lineHeight, padding, lastOffset, lastScrollTop }) =>
    ((scrollTop / lastScrollTop) * lastOffset - padding) / lineHeight;

const figures = [];
await inChromium(async (browser) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1100, height: 1000 });
    const console_errors = [];
    page.on('console', (message) => {
        if (message.type() === 'error') {
            console_errors.push(message.text());
        }
    });
    page.on('pageerror', (error) => console_errors.push(String(error)));
    const page_cdp = await page.createCDPSession();
    await page.goto(pathToFileURL(page_path).href, { waitUntil: 'load' });
    // Every task of more than 50 ms the page runs.
    await page.evaluate(() => {
        window.longTasks = [];
        new PerformanceObserver((list) => window.longTasks.push(...list.getEntries())).observe({ type: 'longtask' });
    });

    for (const file of files) {
        const name = basename(file);
        const listing = native(file);
        const lines = linesOf(listing);
        const lineCount = lines.count;
        await page.evaluate(() => delete document.body.dataset.state);
        const before_mib = rendererMib(browser);
        const page_started = await page.evaluate(() => performance.now());
        const started = Date.now();
        const while_listed = watchRenderer(browser);
        await (await page.$('#files')).uploadFile(file);
        await page.waitForSelector('body[data-state="done"]', { timeout: 120000 });
        const listed = Date.now();
        const listing_peak = while_listed.stop();
        // From here on the view works alone: every task it runs is measured.
        const view_since = await page.evaluate(() => performance.now());
        await page.waitForSelector('.listing[data-state="shown"]', { timeout: 60000 });
        const shown_after = Date.now() - started;
        assert.equal(await page.$eval('.listing', (view) => Number(view.dataset.lines)), lineCount,
            `the view of ${name} counts the program's lines`);
        await page.focus('.listing');
        // What the listing left behind goes (WebAssembly's memory among it,
        // in the page's worker), so that what remains is the view's.
        await page_cdp.send('HeapProfiler.collectGarbage');
        for (const worker of page.workers()) {
            await worker.client.send('HeapProfiler.collectGarbage');
        }
        const while_shown = watchRenderer(browser);

        // What is on screen is the program's listing, line for line, and
        // (once moved) the line expected on top.
        async function check(what, firstLine) {
            const shown = await page.evaluate(shownLines);
            assert.ok(shown.lines.length >= shown.pageLines, `${name}, ${what}: a screen of lines is shown`);
            // The bytes of each line, as the page's code page shows them.
            const expected = await page.evaluate(
                (texts) => texts.map((text) => shownText(Uint8Array.from(text, (c) => c.charCodeAt(0)), 'cp437')),
                shown.lines.map(({ number }) => lines.text(number)),
            );
            shown.lines.forEach(({ number, text }, row) => {
                assert.equal(text, expected[row], `${name}, ${what}: line ${number + 1}`);
            });
            const numbers = shown.lines.map((line) => line.number);
            assert.deepEqual(numbers, numbers.map((_, row) => numbers[0] + row), `${name}, ${what}: no line skipped`);
            if (firstLine !== undefined) {
                assert.equal(numbers[0], firstLine, `${name}, ${what}: the first line on screen`);
            }
            assert.ok(shown.elements < 12, `${name}, ${what}: the view lays out ${shown.elements} elements`);
            assert.ok(shown.scrollHeight <= 16e6, `${name}, ${what}: the view is ${shown.scrollHeight} px tall`);
            return shown;
        }

        await page.keyboard.press('End');
        const end = await check('after End');
        assert.equal(end.lines[end.lines.length - 1].number, lineCount - 1, `${name}: End shows the last line`);
        const after_end = Date.now();
        await page.keyboard.press('Home');
        await check('after Home', 0);

        // A line in the middle, the first of a Forward entry where there is
        // one past the middle, reached by the scroll bar's position for it
        // and then by the arrows.
        const forward = listing.indexOf('\nForward ', listing.length / 2);
        const target = lines.lineAt(forward < 0 ? listing.length / 2 : forward + 1);
        await page.evaluate(scrollLastListing, scrollTopOfLine(await page.evaluate(scrollMapping), target - 10));
        await new Promise((done) => setTimeout(done, 100));
        const scrolled = await check('scrolled to the middle');
        const near = scrolled.lines[0].number;
        assert.ok(Math.abs(near - (target - 10)) < 200, `${name}: the scroll bar leads near line ${target - 10}, not ${near}`);
        for (let step = near; step < target - 10; step += 1) {
            await page.keyboard.press('ArrowDown');
        }
        for (let step = near; step > target - 10; step -= 1) {
            await page.keyboard.press('ArrowUp');
        }
        const middle = await check('in the middle', target - 10);
        await page.keyboard.press('ArrowDown');
        await check('after Arrow Down', target - 9);
        await page.keyboard.press('ArrowUp');
        await check('after Arrow Up', target - 10);
        await page.keyboard.press('PageDown');
        // Up to the last screen, where the view stops.
        const lastFirst = end.lines[0].number;
        const down = await check('after Page Down', Math.min(target - 10 + middle.pageLines, lastFirst));
        await page.keyboard.press('PageUp');
        const up = await check('after Page Up', Math.max(0, down.lines[0].number - middle.pageLines));
        // Three notches of the wheel, of 100 px each, over the listing.
        const box = await (await page.$('.listing')).boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.wheel({ deltaY: 100 * 3 });
        await new Promise((done) => setTimeout(done, 300));
        const wheeled = await check('after the wheel');
        const wheel_lines = Math.round(300 / middle.lineHeight);
        const wheeled_by = wheeled.lines[0].number - up.lines[0].number;
        assert.ok(Math.abs(wheeled_by - Math.min(wheel_lines, lastFirst - up.lines[0].number)) <= 1,
            `${name}: the wheel moves ${wheeled_by} lines, not about ${wheel_lines}`);
        // A scroll of a few lines that the page makes, as the browser's
        // find or a touch does, moves by just as many lines, and stays there
        // once the scroll position is put back where the mapping has them.
        const before_scroll = (await check('before a scroll of five lines')).lines[0].number;
        await page.evaluate((by) => {
            const listings = document.querySelectorAll('.listing');
            listings[listings.length - 1].scrollTop += by;
        }, 5 * middle.lineHeight);
        await new Promise((done) => setTimeout(done, 300));
        await check('after a scroll of five lines', before_scroll + 5);
        // The scroll bar's thumb, dragged, leads where the mapping places it.
        await page.keyboard.press('Home');
        const bar = await page.evaluate(() => {
            const listings = document.querySelectorAll('.listing');
            const listing = listings[listings.length - 1];
            listing.scrollIntoView({ block: 'nearest' });
            const box = listing.getBoundingClientRect();
            // Below the arrow button at the bar's top, on the thumb.
            return { x: box.left + listing.clientLeft + listing.clientWidth + 6, y: box.top + listing.clientTop + 25 };
        });
        await page.mouse.move(bar.x, bar.y);
        await page.mouse.down();
        await page.mouse.move(bar.x, bar.y + 100, { steps: 20 });
        await page.mouse.up();
        await new Promise((done) => setTimeout(done, 300));
        const mapping = await page.evaluate(scrollMapping);
        const mapped = { scrollTop: mapping.scrollTop, line: lineAtScrollTop(mapping) };
        const dragged = await check('after the scroll bar is dragged');
        assert.ok(mapped.scrollTop > 50, `${name}: the scroll bar was dragged to ${mapped.scrollTop}`);
        assert.ok(Math.abs(dragged.lines[0].number - mapped.line) <= 2,
            `${name}: the scroll bar leads to line ${dragged.lines[0].number}, not ${mapped.line}`);
        await page.keyboard.press('End');
        await check('after End again');
        await page.keyboard.press('PageUp');
        await check('after Page Up from the end', Math.max(0, lastFirst - middle.pageLines));
        await page.keyboard.press('End');
        await page.screenshot({ path: join(work_dir, `${name}.png`) });

        const shown_peak = while_shown.stop();
        const long_tasks = await page.evaluate((since) => window.longTasks.filter((task) => task.startTime >= since)
            .map((task) => task.duration), view_since);
        const longest = Math.max(0, ...long_tasks);
        // While listing, which the page's worker does, for the figures only.
        const longest_listing = await page.evaluate((from, to) => Math.max(0, ...window.longTasks
            .filter((task) => task.startTime >= from && task.startTime < to).map((task) => task.duration)),
        page_started, view_since);
        const limit_mib = (2 * listing.length) / 2 ** 20 + 400;
        figures.push(`${name}: ${lineCount} lines, ${(listing.length / 2 ** 20).toFixed(1)} MiB of listing; ` +
            `listed in ${((listed - started) / 1000).toFixed(2)} s, shown in ${(shown_after / 1000).toFixed(2)} s, ` +
            `End in ${((after_end - started) / 1000).toFixed(2)} s; renderer at most ${listing_peak.toFixed(0)} MiB ` +
            `while listed, ${shown_peak.toFixed(0)} MiB while shown (limit ${limit_mib.toFixed(0)}; ` +
            `${before_mib.toFixed(0)} MiB before); ` +
            `longest task while listed ${longest_listing.toFixed(0)} ms, of the view ${longest.toFixed(0)} ms`);
        console.log(`  ${figures[figures.length - 1]}`);
        assert.ok(shown_peak < limit_mib, `${name}: the renderer took ${shown_peak.toFixed(0)} MiB`);
        assert.ok(longest < 200, `${name}: a task of ${longest.toFixed(0)} ms while the view worked`);
    }
    // A view given no index makes its own, a slice at a time: for 400 MB of
    // listing (lines of six bytes, and a last one of four without a newline)
    // no task of the page takes 50 ms, and End shows the last line.
    await page.evaluate(() => {
        const line = new TextEncoder().encode('12345\n');
        window.unindexed = new Uint8Array(400e6);
        window.unindexed.set(line);
        for (let filled = line.length; filled < window.unindexed.length; filled *= 2) {
            window.unindexed.copyWithin(filled, 0, filled);
        }
    });
    const indexing_since = await page.evaluate(() => {
        const since = performance.now();
        window.unindexedView = createListingView(window.unindexed, { label: 'Unindexed', codePage: 'cp437' });
        document.body.append(window.unindexedView.element);
        return since;
    });
    await page.waitForSelector('.listing[aria-label="Unindexed"][data-state="shown"]', { timeout: 60000 });
    const indexing = await page.evaluate((since) => ({
        seconds: (performance.now() - since) / 1000,
        longest: Math.max(0, ...window.longTasks.filter((task) => task.startTime >= since).map((task) => task.duration)),
        lines: Number(window.unindexedView.element.dataset.lines),
    }), indexing_since);
    figures.push(`400 MB indexed by the view in ${indexing.seconds.toFixed(2)} s, ` +
        `its longest task ${indexing.longest.toFixed(0)} ms`);
    console.log(`  ${figures[figures.length - 1]}`);
    assert.ok(indexing.longest < 50, `a task of ${indexing.longest} ms while the view indexed`);
    assert.equal(indexing.lines, Math.ceil(400e6 / 6), 'the lines the view counts');
    assert.equal(await page.evaluate(() => indexListing(window.unindexed).lineCount), indexing.lines,
        'indexListing counts as many');
    await page.focus('.listing[aria-label="Unindexed"]');
    await page.keyboard.press('End');
    const unindexed_end = (await page.evaluate(shownLines)).lines;
    assert.deepEqual(unindexed_end[unindexed_end.length - 1], { number: indexing.lines - 1, text: '1234' },
        'End shows the last line of a listing the view indexed');
    assert.ok(unindexed_end.slice(0, -1).every((line) => line.text === '12345'));
    await page.evaluate(() => {
        window.unindexedView.destroy();
        window.unindexedView.element.remove();
        delete window.unindexed;
        delete window.unindexedView;
    });

    // The example again: in another code page, a selection drawn across
    // lines, what the view offers screen readers and the keyboard, and a
    // small screen, where the view scrolls sideways on its own.
    await page.evaluate(() => delete document.body.dataset.state);
    await (await page.$('#files')).uploadFile(files[0]);
    await page.waitForSelector('body[data-state="done"] .listing[data-state="shown"]');
    const example_lines = linesOf(native(files[0]));
    await page.select('#code-page', 'windows-1252');
    const in_1252 = await page.evaluate(shownLines);
    const expected_1252 = await page.evaluate(
        (texts) => texts.map((text) => shownText(Uint8Array.from(text, (c) => c.charCodeAt(0)), 'windows-1252')),
        in_1252.lines.map(({ number }) => example_lines.text(number)),
    );
    assert.deepEqual(in_1252.lines.map((line) => line.text), expected_1252, 'the lines shown in Windows-1252');
    const from = await page.evaluate(() => {
        const block = document.querySelector('.listing .block');
        const box = block.getBoundingClientRect();
        const lineHeight = parseFloat(getComputedStyle(block).lineHeight);
        return { x: box.left, y: box.top + lineHeight * 2.5, lineHeight };
    });
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x, from.y + 3 * from.lineHeight, { steps: 5 });
    await page.mouse.up();
    assert.equal(await page.evaluate(() => getSelection().toString()),
        `${expected_1252.slice(2, 5).join('\n')}\n`, 'a selection of three lines holds them');
    await page.select('#code-page', 'cp437');
    const view = await page.$eval('.listing', (listing) => [listing.tabIndex, listing.getAttribute('role'),
        listing.getAttribute('aria-label')]);
    assert.deepEqual(view, [0, 'region', 'Listing of example.sys'], 'the view is one labelled region in the tab order');
    await page.setViewport({ width: 320, height: 640 });
    const widths = await page.$eval('.listing', (listing) =>
        [document.documentElement.scrollWidth, listing.scrollWidth, listing.clientWidth]);
    assert.ok(widths[0] <= 320, `the page is ${widths[0]} px wide at 320`);
    assert.ok(widths[1] > widths[2], 'the listing scrolls sideways at 320 px');
    await page.screenshot({ path: join(work_dir, 'small-screen.png') });

    assert.deepEqual(console_errors, [], 'the console has no error');
    console.log(`view test passed: ${files.length} listings`);
}, { showScrollbars: true });
