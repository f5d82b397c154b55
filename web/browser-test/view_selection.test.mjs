// The listing view in the system's chromium, headless, on listings made in
// the page: the blocks stand in the listing's order however it is scrolled,
// a selection is held by the listing and survives scrolling, select all and
// copy take the whole listing (and say so when it is more than copy takes),
// the view follows a change of the font's size, and a line of millions of
// characters is laid out only near what is shown, to its last character.
//
//   CFGSHOW_PAGE=build/web/cfgshow.html CFGSHOW_WEB=web node --test view_selection.test.mjs
//
// The page's modules are bundled into it, so the views are made with
// web/listing_view.js (CFGSHOW_WEB is the folder it is in, by default the
// one above this file's), bundled by esbuild (ESBUILD, by default the one
// on the path) and run in the page beside it, as the page's own script is.
//
// With CFGSHOW_BROWSER=firefox it drives the system's firefox-esr instead
// (over WebDriver BiDi), which reports no long tasks: there the check that
// no task takes 200 ms sees none, and says so.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import puppeteer from 'puppeteer-core';

const pagePath = resolve(process.env.CFGSHOW_PAGE ?? 'build/web/cfgshow.html');
const firefox = process.env.CFGSHOW_BROWSER === 'firefox';
const webDir = resolve(process.env.CFGSHOW_WEB ?? join(dirname(fileURLToPath(import.meta.url)), '..'));
const bundled = spawnSync(
    process.env.ESBUILD ?? 'esbuild',
    ['--bundle', '--format=iife', '--target=es2022', `--sourcefile=view_selection_entry.js`],
    {
        cwd: webDir,
        encoding: 'utf8',
        input: "import { createListingView } from './listing_view.js'; globalThis.createListingView = createListingView;",
    },
);
assert.equal(bundled.status, 0, `esbuild bundles the view: ${bundled.stderr}`);
const userDataDir = mkdtempSync(join(tmpdir(), 'cfgshow-view-'));
let browser;
let page;

before(async () => {
    browser = await puppeteer.launch(
        firefox
            ? {
                  browser: 'firefox',
                  executablePath: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
                  headless: true,
                  userDataDir,
              }
            : {
                  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
                  headless: true,
                  userDataDir,
                  ignoreDefaultArgs: ['--hide-scrollbars'],
                  args: [
                      '--disable-gpu',
                      '--no-first-run',
                      '--disable-background-networking',
                      '--disable-component-update',
                      ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
                  ],
              },
    );
    page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 800 });
    await page.goto(pathToFileURL(pagePath).href, { waitUntil: 'load' });
    await page.evaluate(bundled.stdout);
    // Every error event and long task, and what each copy put on the
    // clipboard, as the page's own listener left it.
    await page.evaluate(() => {
        window.errors = [];
        addEventListener('error', (event) => window.errors.push(String(event.message)));
        window.longTasks = [];
        if (PerformanceObserver.supportedEntryTypes.includes('longtask')) {
            new PerformanceObserver((list) =>
                window.longTasks.push(...list.getEntries().map((task) => task.duration)),
            ).observe({ type: 'longtask' });
        }
        window.copied = [];
        addEventListener('copy', (event) => window.copied.push(event.clipboardData.getData('text/plain')));
    });
});

after(async () => {
    await browser?.close();
    rmSync(userDataDir, { recursive: true, force: true });
});

// In the page: shows a listing made by `make` (a function's source, given
// nothing, giving the bytes) in a view of its own, the only one, focused,
// from a Blob of it, as the page does, once its first lines are read.
async function show(make, codePage = 'cp437') {
    await page.evaluate((source) => {
        window.view?.destroy();
        window.view?.element.remove();
        document.getElementById('results').replaceChildren();
        window.made = new Function(`return (${source})()`)();
    }, make.toString());
    await page.evaluate(async (codePage) => {
        window.longTasks = [];
        const bytes = window.made;
        delete window.made;
        window.view = createListingView(new Blob([bytes]), { label: 'Made', codePage });
        document.getElementById('results').append(window.view.element);
        window.view.element.focus();
        await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    }, codePage);
    await page.waitForSelector('.listing[data-state="shown"] .block');
}

// Lines "line 1 ..." to "line N ..." of 40 bytes each, all distinct.
const numbered = (count) => `() => new TextEncoder().encode(Array.from({ length: ${count} },
    (_, at) => \`line \${String(at + 1).padStart(5, '0')} at address \${(at * 40).toString(16).padStart(8, '0')}\`.padEnd(39) + '\\n').join(''))`;
const numberedLine = (at) =>
    `line ${String(at + 1).padStart(5, '0')} at address ${(at * 40).toString(16).padStart(8, '0')}`.padEnd(39);

const blockOrder = () => page.$$eval('.listing .block', (blocks) => blocks.map((block) => Number(block.dataset.line)));
const pause = (ms) => new Promise((done) => setTimeout(done, ms));
async function press(key, times = 1) {
    for (let time = 0; time < times; time += 1) {
        await page.keyboard.press(key);
    }
    await pause(50);
}
// Copies, and again while the view says that the selection is still being
// read, as it asks.
async function copy() {
    for (let time = 0; ; time += 1) {
        await page.evaluate(() => (window.copied = []));
        await page.keyboard.down('Control');
        await page.keyboard.press('c');
        await page.keyboard.up('Control');
        const waiting = await page.evaluate(() =>
            /still being read/.test(document.querySelector('.listing-note')?.textContent ?? ''),
        );
        if (!waiting || time === 100) {
            return page.evaluate(() => window.copied);
        }
        await pause(50);
    }
}

test("the blocks stand in the listing's order however the listing is scrolled", async () => {
    await show(eval(numbered(5000)));
    assert.equal(await page.$eval('.listing', (listing) => listing.scrollTop), 0, 'a view begins at its top');
    const inOrder = async (what) => {
        const order = await blockOrder();
        assert.ok(order.length > 1, `${what}: blocks are laid out`);
        assert.deepEqual(
            order,
            [...order].sort((a, b) => a - b),
            `${what}: blocks ${order}`,
        );
    };
    await press('PageDown', 6);
    await press('PageUp', 3);
    await inOrder('6 Page Down and 3 Page Up');
    await press('End');
    for (let up = 1; up <= 12; up += 1) {
        await press('PageUp');
        await inOrder(`End and ${up} Page Up`);
    }
});

test('a selection is held by the listing: dragged, kept while scrolled away, copied whole', async () => {
    await show(eval(numbered(5000)));
    await press('PageDown', 6);
    await press('PageUp', 3);
    // A drag from the start of the third line on screen over four lines.
    const from = await page.evaluate(() => {
        const listing = document.querySelector('.listing');
        const box = listing.getBoundingClientRect();
        const lineHeight = document.querySelector('.listing-probe > div').getBoundingClientRect().height;
        const top =
            box.top +
            8 -
            ((listing.querySelector('.listing-lines').getBoundingClientRect().top - box.top) % lineHeight);
        // Just within the lines' first character, nearer its start.
        const left = listing.querySelector('.block').getBoundingClientRect().left + 1;
        return { x: left, y: top + 2.5 * lineHeight, lineHeight };
    });
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x, from.y + 4 * from.lineHeight, { steps: 8 });
    await page.mouse.up();
    const dragged = await page.evaluate(() => getSelection().toString());
    const lines = dragged.split('\n');
    assert.equal(lines.length, 5, `four whole lines are selected: ${JSON.stringify(dragged.slice(0, 200))}`);
    assert.equal(lines[4], '');
    const first = Number(lines[0].slice(5, 10)) - 1;
    assert.deepEqual(
        lines.slice(0, 4),
        [0, 1, 2, 3].map((row) => numberedLine(first + row)),
    );

    // Scrolled away, the selection is still the listing's, and copied; back,
    // it is drawn again.
    await press('PageDown', 10);
    assert.deepEqual(await copy(), [dragged], 'copy away from the selection');
    await press('PageUp', 10);
    assert.equal(await page.evaluate(() => getSelection().toString()), dragged, 'the selection drawn again');
    assert.deepEqual(await copy(), [dragged]);

    // Select all: the whole listing, in order, however little is laid out.
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    const [all] = await copy();
    assert.equal(all, Array.from({ length: 5000 }, (_, at) => `${numberedLine(at)}\n`).join(''), 'all 5,000 lines');
    assert.deepEqual(await page.evaluate(() => window.errors), []);
});

test('copy of more than copy takes puts nothing on the clipboard and says so', async () => {
    // 40 MB of lines: more characters than the 32 Mi that copy takes.
    await show(() => {
        const bytes = new Uint8Array(40e6).fill(0x41);
        for (let at = 99; at < bytes.length; at += 100) {
            bytes[at] = 10;
        }
        return bytes;
    });
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    assert.deepEqual(await copy(), ['']);
    assert.match(await page.$eval('.listing-note', (note) => note.textContent), /33,554,432 characters.*download/);
});

test("the view follows a change of the font's size, with no error from the observer", async () => {
    await show(eval(numbered(5000)));
    await press('PageDown', 3);
    const geometry = () =>
        page.evaluate(() => {
            const lineHeight = document.querySelector('.listing-probe > div').getBoundingClientRect().height;
            const blocks = [...document.querySelectorAll('.listing .block')].map((block) =>
                block.getBoundingClientRect(),
            );
            const box = document.querySelector('.listing').getBoundingClientRect();
            const top = [...document.querySelectorAll('.listing .block')].find(
                (block, at) => blocks[at].top <= box.top + 8 && blocks[at].bottom > box.top + 8,
            );
            const row = Math.floor((box.top + 8 - top.getBoundingClientRect().top) / lineHeight);
            return {
                lineHeight,
                blocks: blocks.map(({ top, height }) => ({ top, height })),
                topLine: Number(top.dataset.line) + row,
            };
        });
    const before16 = await geometry();
    await page.evaluate(() => (document.documentElement.style.fontSize = '22px'));
    await pause(200);
    const after22 = await geometry();
    assert.ok(
        after22.lineHeight > before16.lineHeight * 1.3,
        `the line height is measured again: ${after22.lineHeight}`,
    );
    for (let at = 1; at < after22.blocks.length; at += 1) {
        assert.ok(
            Math.abs(after22.blocks[at].top - after22.blocks[at - 1].top - after22.blocks[at - 1].height) < 0.5,
            'each block begins where the one before it ends',
        );
    }
    assert.ok(Math.abs(after22.topLine - before16.topLine) <= 1, `the top line stays: ${after22.topLine}`);
    await press('PageDown');
    const paged = await geometry();
    const pageLines = await page.evaluate(
        () =>
            Math.floor(
                document.querySelector('.listing').clientHeight /
                    document.querySelector('.listing-probe > div').getBoundingClientRect().height,
            ) - 1,
    );
    assert.equal(paged.topLine - after22.topLine, pageLines, 'Page Down moves by a page of the new lines');
    await page.evaluate(() => (document.documentElement.style.fontSize = ''));
    await pause(200);
    // A listing shorter than the view, which grows with it, while listed.
    await show(eval(numbered(5)));
    await page.evaluate(() => (document.documentElement.style.fontSize = '22px'));
    await pause(200);
    await page.evaluate(() => (document.documentElement.style.fontSize = ''));
    await pause(200);
    assert.deepEqual(await page.evaluate(() => window.errors), []);
});

// Lines of 1.32 million bytes, the one given in Windows-1252 of 5.28
// million characters, each byte 0x81, shown as ⟨81⟩, but for the last
// bytes, which spell the line's number and "end".
const longLines = (count) => `() => {
    const line = 1320000;
    const bytes = new Uint8Array(${count} * (line + 1)).fill(0x81);
    for (let at = 0; at < ${count}; at += 1) {
        const end = (at + 1) * (line + 1) - 1;
        bytes.set(new TextEncoder().encode(\`line \${at} end\`), end - \`line \${at} end\`.length);
        bytes[end] = 10;
    }
    return bytes;
}`;

test('a line of millions of characters is laid out near what is shown, to its last character', async (t) => {
    await show(eval(longLines(47)), 'windows-1252');
    const shown = () =>
        page.evaluate(() => {
            const listing = document.querySelector('.listing');
            return {
                scrollLeft: listing.scrollLeft,
                scrollWidth: listing.scrollWidth,
                characters: [...listing.querySelectorAll('.block')].reduce(
                    (sum, block) => sum + block.textContent.length,
                    0,
                ),
                firstLine: listing.querySelector('.block').textContent.split('\n')[0],
                right: listing.getBoundingClientRect().right,
                end: (() => {
                    const range = document.createRange();
                    const text = listing.querySelector('.block').firstChild;
                    const at = text.data.indexOf('line 0 end');
                    if (at < 0) {
                        return undefined;
                    }
                    range.setStart(text, at);
                    range.setEnd(text, at + 'line 0 end'.length);
                    const { left, right } = range.getBoundingClientRect();
                    return { left, right };
                })(),
            };
        });
    const start = await shown();
    assert.ok(start.characters < 64 * 20000, `${start.characters} characters laid out`);
    assert.ok(start.scrollWidth <= 16e6, `the spacer is ${start.scrollWidth} px wide`);
    assert.ok(start.firstLine.startsWith('⟨81⟩⟨81⟩'));
    // The scroll bar dragged to its end shows each line's last characters,
    // painted within the view.
    await page.evaluate(() => {
        const listing = document.querySelector('.listing');
        listing.scrollLeft = listing.scrollWidth;
    });
    await pause(300);
    const end = await shown();
    assert.ok(end.end !== undefined, "the line's end is laid out");
    assert.ok(end.end.left > 0 && end.end.right <= end.right, `and on screen: ${JSON.stringify(end.end)}`);
    assert.ok(end.firstLine.endsWith('⟨81⟩line 0 end'), end.firstLine.slice(-40));
    // Down and back, and in another code page, it stays where it is
    // sideways.
    await press('End');
    await press('Home');
    assert.equal((await shown()).scrollLeft, end.scrollLeft, 'End and Home keep the sideways position');
    await page.evaluate(() => window.view.setCodePage('cp437'));
    await pause(100);
    const in437 = await shown();
    assert.ok(in437.firstLine.length < 20000 && /^\u00fc+$/.test(in437.firstLine.slice(0, 100)), 'in CP437');
    if (await page.evaluate(() => PerformanceObserver.supportedEntryTypes.includes('longtask'))) {
        const longest = await page.evaluate(() => Math.max(0, ...window.longTasks));
        assert.ok(longest < 200, `a task of ${longest} ms`);
    } else {
        t.diagnostic('this browser reports no long tasks: the time of a task is not checked');
    }
});
