// The listing view, in each engine, on listings made in the page: the
// blocks stand in the listing's order however it is scrolled, a selection
// is held by the listing and survives scrolling, select all and copy take
// the whole listing (and say so when it is more than copy takes), a copy
// made before the selection is read puts it on the clipboard once read,
// the view follows a change of the font's size, and a line of millions of
// characters is laid out only near what is shown, to its last character.
//
// The page's modules are bundled into it, so the views are made with
// web/listing_view.js, bundled as the page's own script is (page_code.mjs)
// and run in the page beside it.
// CTest runs each case in each engine (common.mjs, engines.mjs).

import assert from 'node:assert/strict';

import { assertNoErrors, browserCase, longestTask, noteLongTasks, waitUntil } from './common.mjs';
import { can, why } from './engines.mjs';
import { pageCode } from './page_code.mjs';

const { script: viewScript } = await pageCode(['listing_view.js']);

// The body of a case of the view's, given the page with the view's module
// beside its own,
// and what each copy put on the clipboard, as the page's own listener left
// it, or, for a copy made before the selection was read, what the view
// handed the browser's clipboard once the browser took it. Scroll bars that
// stay, as a person has them.
function inView(body) {
    return async ({ t, page }) => {
        await page.evaluateSource(viewScript);
        await page.evaluate(() => {
            window.copied = [];
            window.written = [];
            addEventListener('copy', (event) =>
                window.copied.push(/** @type {DataTransfer} */ (event.clipboardData).getData('text/plain')),
            );
            const clipboard = navigator.clipboard;
            const write = clipboard?.write?.bind(clipboard);
            if (write !== undefined) {
                clipboard.write = (items) => {
                    const done = write(items);
                    window.written.push(
                        done.then(
                            () => items[0].getType('text/plain').then((blob) => blob.text()),
                            (error) => `refused: ${error.name}`,
                        ),
                    );
                    return done;
                };
            }
        });
        await body({ t, page: viewPage(page) });
    };
}
const viewOptions = { width: 1000, height: 800, showScrollbars: true };

// In the page: where the only view stands, and whether each row of it on
// screen is a laid-out line or the padding beyond the listing's ends, as
// it is once the blocks it reads for a move are in place.
function viewShown() {
    const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
    const lineHeight = Number(listing.dataset.lineHeight);
    const lines = Number(listing.dataset.lines);
    const top = listing.getBoundingClientRect().top + listing.clientTop;
    const blocks = Array.from(/** @type {NodeListOf<HTMLElement>} */ (listing.querySelectorAll('.block')), (block) => {
        const box = block.getBoundingClientRect();
        const line = Number(block.dataset.line);
        return { line, top: box.top, bottom: box.bottom, last: line + Math.round(box.height / lineHeight) >= lines };
    });
    let covered = blocks.length > 0 && lineHeight > 0;
    for (let y = top + lineHeight / 2; covered && y < top + listing.clientHeight; y += lineHeight) {
        covered = blocks.some(
            (block) =>
                (block.top <= y && y < block.bottom) ||
                (block.line === 0 && y < block.top) ||
                (block.last && y >= block.bottom),
        );
    }
    return {
        scrollTop: listing.scrollTop,
        scrollLeft: listing.scrollLeft,
        blocks: blocks.map(({ line, top: at }) => [line, at]),
        selection: getSelection()?.toString().length,
        covered,
    };
}

// The engine's page with what these cases do to it.
function viewPage(page) {
    // Once the view has laid out the lines it shows and stands still.
    const settled = () =>
        waitUntil(
            () => page.evaluate(viewShown),
            (shown) => shown.covered,
            { held: true },
        );
    return {
        ...page,
        engine: page,
        // Shows a listing made by `make` (a function's source, given nothing,
        // giving the bytes) in a view of its own, the only one, focused, from
        // a Blob of it, as the page does, once its first lines are read.
        // Gives the page's time when the view was made, from which its tasks
        // are measured.
        async show(make, codePage = 'cp437') {
            await page.evaluate(() => {
                window.view?.destroy();
                window.view?.element.remove();
                /** @type {HTMLElement} */ (document.getElementById('results')).replaceChildren();
            });
            // As the driver's script, as the page's policy allows no eval;
            // kept in the page, not sent back.
            await page.evaluateSource(`void (window.made = (${make.toString()})());`);
            const since = await page.evaluate(async (shownIn) => {
                const started = performance.now();
                const bytes = window.made;
                delete window.made;
                window.view = window.createListingView(new Blob([/** @type {Uint8Array<ArrayBuffer>} */ (bytes)]), {
                    label: 'Made',
                    codePage: shownIn,
                });
                /** @type {HTMLElement} */ (document.getElementById('results')).append(window.view.element);
                window.view.element.focus();
                await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
                return started;
            }, codePage);
            await page.waitFor('.listing[data-state="shown"] .block');
            return since;
        },
        blockOrder: () =>
            page.evaluate(() =>
                Array.from(
                    /** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('.listing .block')),
                    (block) => Number(block.dataset.line),
                ),
            ),
        // Presses the key `times` times, and waits until the view has laid
        // out the lines it shows and stands still.
        async press(key, times = 1) {
            for (let time = 0; time < times; time += 1) {
                await page.press(key);
            }
            await settled();
        },
        // Takes the scroll bar's thumb to `fraction` of its way down, as a
        // drag of it does, and waits as press does.
        async scrollBar(fraction) {
            await page.evaluate((to) => {
                const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
                listing.scrollTop = to * (listing.scrollHeight - listing.clientHeight);
            }, fraction);
            await settled();
        },
        // Copies, and once more when the view has said that the selection
        // is still being read and then that it is read, as it asks; what the
        // copy put on the clipboard, and whether it went through the
        // browser's clipboard once read.
        async copyWithin() {
            for (let time = 0; ; time += 1) {
                await page.evaluate(() => {
                    window.copied = [];
                    window.written = [];
                });
                await page.press('Control+c');
                const written = await page.evaluate(() => Promise.all(window.written));
                if (written.length > 0) {
                    return { copied: written, once: true };
                }
                const stillReading = () =>
                    page.evaluate(() =>
                        /still being read/.test(document.querySelector('.listing-note')?.textContent ?? ''),
                    );
                if (time > 0 || !(await stillReading())) {
                    return { copied: await page.evaluate(() => window.copied), once: false };
                }
                await waitUntil(stillReading, (reading) => !reading, { timeout: 120000 });
            }
        },
        async copy() {
            return (await this.copyWithin()).copied;
        },
    };
}

// Lines "line 1 ..." to "line N ..." of 40 bytes each, all distinct.
const numbered = (count) => `() => new TextEncoder().encode(Array.from({ length: ${count} },
    (_, at) => \`line \${String(at + 1).padStart(5, '0')} at address \${(at * 40).toString(16).padStart(8, '0')}\`.padEnd(39) + '\\n').join(''))`;
const numberedLine = (at) =>
    `line ${String(at + 1).padStart(5, '0')} at address ${(at * 40).toString(16).padStart(8, '0')}`.padEnd(39);

browserCase.measured(
    "the blocks stand in the listing's order however the listing is scrolled",
    inView(async ({ page }) => {
        await page.show(eval(numbered(5000)));
        assert.equal(
            await page.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('.listing')).scrollTop),
            0,
            'a view begins at its top',
        );
        const inOrder = async (what) => {
            const order = await page.blockOrder();
            assert.ok(order.length > 1, `${what}: blocks are laid out`);
            assert.deepEqual(
                order,
                [...order].sort((a, b) => a - b),
                `${what}: blocks ${order}`,
            );
        };
        await page.press('PageDown', 6);
        await page.press('PageUp', 3);
        await inOrder('6 Page Down and 3 Page Up');
        await page.press('End');
        for (let up = 1; up <= 12; up += 1) {
            await page.press('PageUp');
            await inOrder(`End and ${up} Page Up`);
        }
    }),
    viewOptions,
);

browserCase.measured(
    'a selection is held by the listing: dragged, kept while scrolled away, copied whole',
    inView(async ({ t, page }) => {
        await page.show(eval(numbered(5000)));
        await page.press('PageDown', 6);
        await page.press('PageUp', 3);
        // A drag from the start of the third line on screen over four lines.
        const from = await page.evaluate(() => {
            const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
            const box = listing.getBoundingClientRect();
            const lineHeight = Number(listing.dataset.lineHeight);
            const lines = /** @type {HTMLElement} */ (listing.querySelector('.listing-lines'));
            const top = box.top + 8 - ((lines.getBoundingClientRect().top - box.top) % lineHeight);
            // Just within the lines' first character, nearer its start.
            const left = /** @type {HTMLElement} */ (listing.querySelector('.block')).getBoundingClientRect().left + 1;
            return { x: left, y: top + 2.5 * lineHeight, lineHeight };
        });
        await page.mouse.drag(from, { x: from.x, y: from.y + 4 * from.lineHeight }, 8);
        // The view sets the selection as it finds where the pointer went,
        // a task or two after the events.
        const dragged = await waitUntil(
            () => page.evaluate(() => getSelection()?.toString() ?? ''),
            (selected) => selected.split('\n').length === 5,
            { held: true },
        );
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
        await page.press('PageDown', 10);
        assert.deepEqual(await page.copy(), [dragged], 'copy away from the selection');
        await page.press('PageUp', 10);
        assert.equal(
            await waitUntil(
                () => page.evaluate(() => getSelection()?.toString()),
                (drawn) => drawn === dragged,
            ),
            dragged,
            'the selection drawn again',
        );
        assert.deepEqual(await page.copy(), [dragged]);

        // Select all: the whole listing, in order, however little is laid out.
        await page.press('Control+a');
        const [all] = await page.copy();
        assert.equal(all, Array.from({ length: 5000 }, (_, at) => `${numberedLine(at)}\n`).join(''), 'all 5,000 lines');
        await assertNoErrors(t, page);
    }),
    viewOptions,
);

// 30 MB of listing takes a while to read: a copy made at once goes on the
// clipboard once it is read, whole.
browserCase.measured(
    'a copy made before the selection is read puts it on the clipboard once read',
    inView(async ({ t, page }) => {
        await page.show(eval(numbered(750000)));
        await page.press('Control+a');
        const { copied, once } = await page.copyWithin();
        assert.ok(once, 'the copy was made before the selection was read');
        assert.equal(copied.length, 1);
        const whole = Array.from({ length: 750000 }, (_, at) => `${numberedLine(at)}\n`).join('');
        assert.ok(copied[0] === whole, `all 750,000 lines handed over, not ${copied[0].length} characters`);
        if (can('readClipboard')) {
            assert.ok((await page.readClipboard()) === whole, 'and they are on the clipboard');
        } else {
            t.diagnostic(why('readClipboard'));
        }
        assert.equal(await page.evaluate(() => document.querySelector('.listing-note')), null, 'no note');
        await assertNoErrors(t, page);
    }),
    viewOptions,
);

browserCase.measured(
    'copy of more than copy takes puts nothing on the clipboard and says so',
    inView(async ({ page }) => {
        // 40 MB of lines: more characters than the 32 Mi that copy takes.
        await page.show(() => {
            const bytes = new Uint8Array(40e6).fill(0x41);
            for (let at = 99; at < bytes.length; at += 100) {
                bytes[at] = 10;
            }
            return bytes;
        });
        await page.press('Control+a');
        assert.deepEqual(await page.copy(), ['']);
        assert.match(
            await page.evaluate(() => document.querySelector('.listing-note')?.textContent),
            /33,554,432 characters.*download/,
        );
    }),
    viewOptions,
);

browserCase.measured(
    "the view follows a change of the font's size, with no error from the observer",
    inView(async ({ t, page }) => {
        await page.show(eval(numbered(5000)));
        await page.press('PageDown', 3);
        const geometry = () =>
            page.evaluate(() => {
                const lineHeight = Number(
                    /** @type {HTMLElement} */ (document.querySelector('.listing')).dataset.lineHeight,
                );
                const blocks = [
                    .../** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('.listing .block')),
                ].map((block) => block.getBoundingClientRect());
                const box = /** @type {HTMLElement} */ (document.querySelector('.listing')).getBoundingClientRect();
                const topBlock = [
                    .../** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('.listing .block')),
                ].find((block, at) => blocks[at].top <= box.top + 8 && blocks[at].bottom > box.top + 8);
                // None while the blocks are laid out anew.
                const topLine =
                    topBlock === undefined
                        ? NaN
                        : Number(topBlock.dataset.line) +
                          Math.floor((box.top + 8 - topBlock.getBoundingClientRect().top) / lineHeight);
                return { lineHeight, blocks: blocks.map(({ top, height }) => ({ top, height })), topLine };
            });
        const before16 = await geometry();
        // The view measures its lines again a frame after the font changes,
        // and lays its blocks out again once read at the new size.
        const lineHeightNow = () =>
            page.evaluate(() =>
                Number(/** @type {HTMLElement} */ (document.querySelector('.listing')).dataset.lineHeight),
            );
        const grown = (lineHeight) => lineHeight > before16.lineHeight * 1.3;
        await page.evaluate(() => (document.documentElement.style.fontSize = '22px'));
        const after22 = await waitUntil(geometry, (now) => grown(now.lineHeight) && Number.isFinite(now.topLine), {
            held: true,
        });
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
        await page.press('PageDown');
        const paged = await geometry();
        const pageLines = await page.evaluate(
            () =>
                Math.floor(
                    /** @type {HTMLElement} */ (document.querySelector('.listing')).clientHeight /
                        Number(/** @type {HTMLElement} */ (document.querySelector('.listing')).dataset.lineHeight),
                ) - 1,
        );
        assert.equal(paged.topLine - after22.topLine, pageLines, 'Page Down moves by a page of the new lines');
        await page.evaluate(() => (document.documentElement.style.fontSize = ''));
        await waitUntil(lineHeightNow, (lineHeight) => lineHeight === before16.lineHeight);
        // A listing shorter than the view, which grows with it, while listed.
        await page.show(eval(numbered(5)));
        await page.evaluate(() => (document.documentElement.style.fontSize = '22px'));
        assert.ok(grown(await waitUntil(lineHeightNow, grown)), 'the short listing measured at 22 px');
        await page.evaluate(() => (document.documentElement.style.fontSize = ''));
        assert.equal(
            await waitUntil(lineHeightNow, (lineHeight) => lineHeight === before16.lineHeight),
            before16.lineHeight,
            'and at 16 px again',
        );
        await assertNoErrors(t, page);
    }),
    viewOptions,
);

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

browserCase.measured(
    'a line of millions of characters is laid out near what is shown, to its last character',
    inView(async ({ t, page }) => {
        const since = await page.show(eval(longLines(47)), 'windows-1252');
        const shown = () =>
            page.evaluate(() => {
                const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
                return {
                    scrollLeft: listing.scrollLeft,
                    scrollWidth: listing.scrollWidth,
                    characters: [.../** @type {NodeListOf<HTMLElement>} */ (listing.querySelectorAll('.block'))].reduce(
                        (sum, block) => sum + block.textContent.length,
                        0,
                    ),
                    firstLine: /** @type {HTMLElement} */ (listing.querySelector('.block')).textContent.split('\n')[0],
                    right: listing.getBoundingClientRect().right,
                    end: (() => {
                        const range = document.createRange();
                        // A block of slices of lines has a box for each line.
                        const first = /** @type {ChildNode} */ (
                            /** @type {HTMLElement} */ (listing.querySelector('.block')).firstChild
                        );
                        const text = /** @type {Text} */ (first.nodeType === Node.TEXT_NODE ? first : first.firstChild);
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
            const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
            listing.scrollLeft = listing.scrollWidth;
        });
        const end = await waitUntil(shown, (now) => now.end !== null && now.end !== undefined);
        assert.ok(end.end !== null && end.end !== undefined, "the line's end is laid out");
        assert.ok(end.end.left > 0 && end.end.right <= end.right, `and on screen: ${JSON.stringify(end.end)}`);
        assert.ok(end.firstLine.endsWith('⟨81⟩line 0 end'), end.firstLine.slice(-40));
        // Down and back, and in another code page, it stays where it is
        // sideways.
        await page.press('End');
        await page.press('Home');
        assert.equal((await shown()).scrollLeft, end.scrollLeft, 'End and Home keep the sideways position');
        await page.evaluate(() => window.view.setCodePage('cp437'));
        // The view draws the lines anew a frame or so later.
        const in437 = await waitUntil(shown, (now) => /^\u00fc/.test(now.firstLine));
        assert.ok(in437.firstLine.length < 20000 && /^\u00fc+$/.test(in437.firstLine.slice(0, 100)), 'in CP437');
        const { longest, source } = await longestTask(page, since);
        noteLongTasks(t, source);
        t.diagnostic(`the longest task: ${Math.round(longest)} ms`);
        assert.ok(longest < 200, `a task of ${longest} ms`);
    }),
    viewOptions,
);

// In the page: a point of line `line` of the only view, at the start of the
// character of column `column`, or 'end': right of the line's end, or
// 'padding': left of the line, over its number in the gutter (clear of a
// scroll bar drawn over the view, as WebKitGTK's is), where a press stands
// for the start of the line; undefined while its block is not laid out.
// The page is scrolled to show the whole view first.
function pointAt(line, column) {
    const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
    listing.scrollIntoView({ block: 'nearest' });
    const lineHeight = Number(listing.dataset.lineHeight);
    const advance = Number(listing.dataset.advance);
    const block = listing.querySelector(`.block[data-line="${Math.floor(line / 64) * 64}"]`);
    if (block === null) {
        return undefined;
    }
    const box = block.getBoundingClientRect();
    const view = listing.getBoundingClientRect();
    const y = box.top + ((line % 64) + 0.5) * lineHeight;
    const x =
        column === 'end'
            ? view.left + listing.clientLeft + listing.clientWidth - 60
            : column === 'padding'
              ? view.left + listing.clientLeft + 3
              : box.left + column * advance + 1;
    return { x, y };
}

// In the page: the first and the last line wholly on screen in the only view.
function linesOnScreen() {
    const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
    const lineHeight = Number(listing.dataset.lineHeight);
    const view = listing.getBoundingClientRect();
    const top = view.top + listing.clientTop;
    const bottom = top + listing.clientHeight;
    const lines = [];
    for (const block of /** @type {NodeListOf<HTMLElement>} */ (listing.querySelectorAll('.block'))) {
        const blockTop = block.getBoundingClientRect().top;
        const rows = Math.round(block.getBoundingClientRect().height / lineHeight);
        for (let row = 0; row < rows; row += 1) {
            const lineTop = blockTop + row * lineHeight;
            if (lineTop >= top - 0.5 && lineTop + lineHeight <= bottom + 0.5) {
                lines.push(Number(block.dataset.line) + row);
            }
        }
    }
    return {
        first: Math.min(...lines),
        last: Math.max(...lines),
        pageLines: Math.floor(listing.clientHeight / lineHeight) - 1,
    };
}

// Waits for what `check` (run in the page with `args`) gives until `accept`
// takes it (by default, anything but undefined and false, or null, as
// WebDriver gives undefined), and fails if it never does.
async function inPageUntil(page, check, args, accept = (got) => got !== undefined && got !== null && got !== false) {
    const got = await waitUntil(() => page.evaluate(check, ...args), accept);
    assert.ok(accept(got), `waited for ${check.name}(${args.join(', ')}): ${JSON.stringify(got)}`);
    return got;
}

// The text copied once it is `expected`, as a gesture's selection may be
// set a task or two after its events: copied again until then.
async function copiedAs(page, expected, what) {
    const copied = await waitUntil(
        async () => (await page.copy())[0],
        (text) => text === expected,
    );
    assert.equal(copied?.length, expected.length, `${what}: as long as the text expected`);
    assert.equal(copied, expected, what);
}

// The text of the numbered listing, and where a column of a line is in it.
const numberedText = (count) => Array.from({ length: count }, (_, at) => `${numberedLine(at)}\n`).join('');
const offsetOf = (line, column) => line * 40 + (column === 'end' ? 39 : column === 'padding' ? 0 : column);

browserCase.measured(
    'a drag selects what it covers, past the ends of lines, into the padding and past the edges',
    inView(async ({ t, page }) => {
        const count = 5000;
        await page.show(eval(numbered(count)));
        const whole = numberedText(count);
        const drags = [
            { from: [10, 0], to: [15, 'end'], what: 'from the start of line 10 to the right of line 15' },
            { from: [15, 'end'], to: [10, 0], what: 'the same upwards' },
            { from: [3, 5], to: [7, 'padding'], what: 'into the padding left of a line' },
            { from: [12, 20], to: [12, 3], what: 'backwards within a line' },
            { from: [2, 'padding'], to: [9, 17], what: 'from the padding into a line' },
        ];
        for (const { from, to, what } of drags) {
            const start = await page.evaluate(pointAt, ...from);
            const end = await page.evaluate(pointAt, ...to);
            await page.mouse.drag(start, end, 6);
            const [low, high] = [offsetOf(...from), offsetOf(...to)].sort((a, b) => a - b);
            await copiedAs(page, whole.slice(low, high), what);
        }

        // Past the bottom edge the view scrolls, and the selection goes on from
        // where the drag began; past the top, back from it.
        const edges = async (line, beyond, what) => {
            // The page has room beyond the view's edge for the pointer to go.
            await page.evaluate((below) => {
                document.body.style.paddingBottom = '100vh';
                /** @type {HTMLElement} */ (document.querySelector('.listing')).scrollIntoView({
                    block: below ? 'start' : 'end',
                });
            }, beyond > 0);
            const before = await page.evaluate(linesOnScreen);
            const start = await page.evaluate(pointAt, line, 0);
            const box = await page.evaluate(() => {
                const { top, bottom, left } = /** @type {HTMLElement} */ (
                    document.querySelector('.listing')
                ).getBoundingClientRect();
                return { top, bottom, left };
            });
            const end = { x: start.x + 40, y: beyond > 0 ? box.bottom + beyond : box.top + beyond };
            await page.mouse.drag(start, end, 4, 30);
            // The view places the selection from the drag's last points a
            // frame or so after the release: read until it holds.
            const { after, copied } = await waitUntil(
                async () => ({ after: await page.evaluate(linesOnScreen), copied: (await page.copy())[0] }),
                (now) => (beyond > 0 ? now.after.first > before.first : now.after.first < before.first),
                { every: 100, held: true },
            );
            t.diagnostic(`${what}: ${copied.length} characters, the view from line ${before.first} to ${after.first}`);
            const anchor = offsetOf(line, 0);
            if (beyond > 0) {
                assert.ok(after.first > before.first, `${what}: the view scrolls down`);
                assert.ok(
                    anchor + copied.length > offsetOf(before.last + 1, 0),
                    `${what}: beyond the lines first shown`,
                );
                assert.equal(copied, whole.slice(anchor, anchor + copied.length), `${what}: on from the anchor`);
            } else {
                assert.ok(after.first < before.first, `${what}: the view scrolls up`);
                assert.ok(anchor - copied.length < offsetOf(before.first, 0), `${what}: beyond the lines first shown`);
                assert.equal(copied, whole.slice(anchor - copied.length, anchor), `${what}: back from the anchor`);
            }
        };
        await edges(5, 40, 'past the bottom edge');
        await page.press('PageDown', 10);
        const { first, last } = await page.evaluate(linesOnScreen);
        await edges(Math.floor((first + last) / 2), -40, 'past the top edge');
        await assertNoErrors(t, page);
    }),
    viewOptions,
);

browserCase.measured(
    'click then shift-click after scrolling, and shift with the keys, select from the anchor to the head',
    inView(async ({ t, page }) => {
        const count = 163880;
        await page.show(eval(numbered(count)));
        const whole = numberedText(count);
        const click = async (line, column, options) => {
            const point = await inPageUntil(page, pointAt, [line, column]);
            await page.mouse.click(point.x, point.y, options);
        };
        await click(4, 0);
        await page.press('End');
        await click(count - 1, 'end', { shift: true });
        await copiedAs(
            page,
            whole.slice(offsetOf(4, 0), offsetOf(count - 1, 'end')),
            'line 4, End, shift-click on the last',
        );

        await page.press('Home');
        await click(4, 0);
        const { pageLines } = await page.evaluate(linesOnScreen);
        // Each key from where the one before left the head; the anchor stays
        // at line 4.
        const keys = [
            { key: 'Shift+ArrowRight', times: 5, head: [4, 5] },
            { key: 'Shift+ArrowDown', times: 2, head: [6, 5] },
            { key: 'Shift+PageDown', times: 1, head: [6 + pageLines, 5] },
            { key: 'Shift+ArrowLeft', times: 6, head: [6 + pageLines - 1, 39] },
            { key: 'Shift+PageUp', times: 3, head: [0, 0] },
            { key: 'Shift+End', times: 1, head: [count, 0] },
            { key: 'Shift+Home', times: 1, head: [0, 0] },
        ];
        for (const { key, times, head } of keys) {
            await page.press(key, times);
            const [low, high] = [offsetOf(4, 0), offsetOf(...head)].sort((a, b) => a - b);
            await copiedAs(page, whole.slice(low, high), `${key} ${times} times`);
        }
        await assertNoErrors(t, page);
    }),
    viewOptions,
);

browserCase.measured(
    'a double click selects a word and a triple click a line',
    inView(async ({ t, page }) => {
        await page.show(eval(numbered(500)));
        const at = await page.evaluate(pointAt, 7, 16);
        await page.mouse.click(at.x, at.y, { count: 2 });
        await copiedAs(page, 'address', 'a double click in "address"');
        await page.mouse.click(at.x, at.y, { count: 3 });
        await copiedAs(page, `${numberedLine(7)}\n`, 'a triple click');
        await assertNoErrors(t, page);
    }),
    viewOptions,
);

browserCase.measured(
    'select all copies the whole listing wherever the view is',
    inView(async ({ t, page }) => {
        const listings = [
            {
                make: () => new TextEncoder().encode('one\ntwo\nthree\nfour\nfive\n'),
                text: 'one\ntwo\nthree\nfour\nfive\n',
            },
            {
                make: () => new TextEncoder().encode('one\ntwo\nthree\nfour\nfive'),
                text: 'one\ntwo\nthree\nfour\nfive',
            },
            { make: eval(numbered(64)), text: numberedText(64) },
            { make: eval(numbered(100)), text: numberedText(100) },
            { make: eval(numbered(163880)), text: numberedText(163880), keys: ['End'] },
            { make: eval(numbered(163880)), text: numberedText(163880), keys: ['PageDown', 'PageDown'] },
        ];
        for (const { make, text, keys = [] } of listings) {
            await page.show(make);
            for (const key of keys) {
                await page.press(key);
            }
            await page.press('Control+a');
            await copiedAs(page, text, `${text.length} characters, after ${keys.join(', ') || 'nothing'}`);
        }
        await assertNoErrors(t, page);
    }),
    viewOptions,
);

// In the page: the width of a character of the view's font, as a canvas
// measures a thousand of them, and the view's own measure.
function advances() {
    const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
    const style = getComputedStyle(listing);
    const context = /** @type {CanvasRenderingContext2D} */ (document.createElement('canvas').getContext('2d'));
    context.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    return { font: context.measureText('0'.repeat(1000)).width / 1000, view: Number(listing.dataset.advance) };
}

browserCase.measured(
    "the width of a character is the font's, at 16 and 22 px",
    inView(async ({ t, page }) => {
        await page.show(eval(numbered(500)));
        for (const size of ['16px', '22px', '16px']) {
            const before = await page.evaluate(advances);
            await page.evaluate((fontSize) => (document.documentElement.style.fontSize = fontSize), size);
            const { font, view } = await inPageUntil(
                page,
                advances,
                [],
                (now) => Math.abs(now.font - before.font) < 0.01 || Math.abs(now.view - now.font) < 0.05,
            );
            t.diagnostic(`at ${size}: the font ${font} px, the view ${view} px`);
            assert.ok(Math.abs(view - font) < 0.05, `at ${size}: ${view} px measured for ${font} px`);
        }
        await page.evaluate(() => (document.documentElement.style.fontSize = ''));
        await assertNoErrors(t, page);
    }),
    viewOptions,
);

// A line of 1.34 million x, then lines of numbered items, 8 characters each:
// one of 196,613 characters and one of 32,767 items.
const itemLines = () => {
    const item = (at) => `i${at}`.padEnd(8, '.');
    const lines = [
        'x'.repeat(1340000),
        Array.from({ length: 24576 }, (_, at) => item(at)).join('') + 'i-end',
        Array.from({ length: 32767 }, (_, at) => item(at)).join(''),
    ];
    return new TextEncoder().encode(lines.join('\n') + '\n');
};

// In the page: whether the text `item` of line `line` is laid out and
// painted wholly within the view.
function itemOnScreen(line, item) {
    const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
    const block = listing.querySelector('.block[data-line="0"]');
    const box = block?.children[line];
    const text = /** @type {Text | null | undefined} */ (box?.firstChild);
    const at = text?.data.indexOf(item) ?? -1;
    if (text === null || text === undefined || at < 0) {
        return false;
    }
    const range = document.createRange();
    range.setStart(text, at);
    range.setEnd(text, at + item.length);
    const { left, right } = range.getBoundingClientRect();
    const view = listing.getBoundingClientRect();
    return left >= view.left && right <= view.left + listing.clientWidth;
}

browserCase.measured(
    'every item of a long line can be scrolled to, on lines narrower than the widest too',
    inView(async ({ t, page }) => {
        await page.show(itemLines);
        // Items in an order that takes the view far each time, and the last.
        /** @type {[number, number | 'end'][]} */
        const wanted = [
            [2, 0],
            [1, 24000],
            [2, 11111],
            [1, 3],
            [2, 32766],
            [1, 17000],
            [2, 20000],
            [1, 9000],
            [1, 'end'],
        ];
        for (const [line, at] of wanted) {
            const item = at === 'end' ? 'i-end' : `i${at}.`;
            const column = at === 'end' ? 24576 * 8 : at * 8;
            // The scroll position that puts the item in the middle of the view.
            await page.evaluate((toColumn) => {
                const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
                const advance = Number(listing.dataset.advance);
                const full = 1340000 * advance + 24;
                const offset = 12 + toColumn * advance - listing.clientWidth / 2;
                listing.scrollLeft =
                    (offset / (full - listing.clientWidth)) * (listing.scrollWidth - listing.clientWidth);
            }, column);
            assert.ok(await inPageUntil(page, itemOnScreen, [line, item]), `line ${line}: ${item}`);
        }
        await assertNoErrors(t, page);
    }),
    viewOptions,
);

// In the page: scrolls the only view sideways by the width its lines show
// in, right of the line numbers, or to its start if `start`, and, once the
// view has taken the scroll and what it paints of lines 1 and 2 of itemLines
// is laid out (over that width, or to the line's end), gives of each the
// characters on screen, those whose middle is within that width, and the
// column of the first of them, as the item labels there number them; and
// the frames it waited. After 600 frames it gives what it has, which the
// case then finds wanting. `ends` is the text each line ends with, `done`
// whether it has been seen to its end, and is left out of the wait.
async function sweptScreen(start, ends, done) {
    const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
    // The lines pass under the numbers, which stand at the view's left edge.
    const edges = () => {
        const box = listing.getBoundingClientRect();
        const numbers = listing.querySelector('.listing-gutter')?.getBoundingClientRect();
        const right = box.left + listing.clientLeft + listing.clientWidth;
        const top = box.top + listing.clientTop;
        return {
            left: numbers?.right ?? box.left + listing.clientLeft,
            right,
            top,
            bottom: top + listing.clientHeight,
        };
    };
    const was = listing.scrollLeft;
    // The view's own listener, added before this one, has laid out what the
    // scroll brings when this one runs.
    const scrolled = new Promise((taken) => listing.addEventListener('scroll', taken, { once: true }));
    const { left: shownFrom, right: shownTo } = edges();
    listing.scrollLeft = start ? 0 : was + (shownTo - shownFrom);
    if (listing.scrollLeft !== was) {
        await scrolled;
    }
    const range = document.createRange();
    const read = () => {
        const { left, right, top, bottom } = edges();
        const block = listing.querySelector('.block[data-line="0"]');
        return ends.map((end, at) => {
            const row = block?.children[at + 1];
            const text = /** @type {Text | null | undefined} */ (row?.firstChild);
            if (row === undefined || text === null || text === undefined) {
                return { covered: false, column: NaN, shown: '' };
            }
            const rowBox = row.getBoundingClientRect();
            const data = text.data;
            const length = data.length - 1;
            // The first character whose middle is past `edge`: characters
            // stand left to right. Half a pixel either way, so that one cut
            // in two by the edge is on one screen at least.
            const firstPast = (edge) => {
                let low = 0;
                let high = length;
                while (low < high) {
                    const middle = Math.floor((low + high) / 2);
                    range.setStart(text, middle);
                    range.setEnd(text, middle + 1);
                    const { left: from, right: to } = range.getBoundingClientRect();
                    if ((from + to) / 2 > edge) {
                        high = middle;
                    } else {
                        low = middle + 1;
                    }
                }
                return low;
            };
            const first = firstPast(left - 0.5);
            const past = firstPast(right + 0.5);
            // What lies beyond either end of the text laid out is not laid
            // out yet, unless that end is the line's.
            const covered =
                rowBox.top >= top &&
                rowBox.bottom <= bottom &&
                (first > 0 || data.startsWith('i0.')) &&
                (past < length || data.endsWith(`${end}\n`));
            // Items are 8 columns each, i-end the last of line 1's.
            const label = /i(\d+)\./.exec(data) ?? /i-end/.exec(data);
            const column =
                label === null ? NaN : 8 * (label[1] === undefined ? 24576 : Number(label[1])) - label.index + first;
            return { covered, column, shown: data.slice(first, past) };
        });
    };
    for (let frame = 0; ; frame += 1) {
        const rows = read();
        if (rows.every((row, at) => row.covered || done[at]) || frame === 600) {
            return { rows, frames: frame, scrolled: [was, listing.scrollLeft] };
        }
        await new Promise((next) => requestAnimationFrame(next));
    }
}

// Sweeps lines 1 and 2 of itemLines from their start the width they show in
// at a time, as the scroll bar or Shift and the wheel do, until both have shown
// their end: each screen shows the line's own characters at their columns,
// and the screens, in order, leave none out, so that every item is seen (one
// the view's edge cuts in two, half on each side). Gives the screens it took
// and their time.
async function sweepItems(page, what) {
    const lines = Buffer.from(itemLines()).toString('latin1').split('\n').slice(1, 3);
    const ends = lines.map((line) => line.slice(-8).replace(/^[^i]*/, ''));
    const { advance, width } = await page.evaluate(() => {
        const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
        const numbers = listing.querySelector('.listing-gutter')?.getBoundingClientRect();
        const left = numbers?.right ?? listing.getBoundingClientRect().left + listing.clientLeft;
        return {
            advance: Number(listing.dataset.advance),
            width: listing.getBoundingClientRect().left + listing.clientLeft + listing.clientWidth - left,
        };
    });
    // The screens the longer line takes, and a few more for the view's
    // edges: a sweep that moves by less than that width runs out.
    const most = Math.ceil((lines[1].length * advance) / width) + 3;
    // The column up to which each line has been seen, and where the last
    // screen began.
    const seen = lines.map(() => 0);
    const began = lines.map(() => 0);
    const started = Date.now();
    let frames = 0;
    let screen = 0;
    for (; seen.some((column, at) => column < lines[at].length); screen += 1) {
        assert.ok(screen < most, `${what}: the lines seen to columns ${seen} after ${screen} screens`);
        const done = seen.map((column, at) => column >= lines[at].length);
        const { rows, frames: waited, scrolled } = await page.evaluate(sweptScreen, screen === 0, ends, done);
        frames += waited;
        rows.forEach(({ covered, column, shown }, at) => {
            if (done[at]) {
                return;
            }
            const where = `${what}, line ${at + 1}, screen ${screen} (scrolled from ${scrolled[0]} to ${scrolled[1]})`;
            assert.ok(covered, `${where}: laid out over the view: ${JSON.stringify(shown)}`);
            assert.equal(shown, lines[at].slice(column, column + shown.length), `${where}: column ${column}`);
            assert.ok(column >= began[at], `${where}: back at column ${column} from ${began[at]}`);
            assert.ok(
                column <= seen[at] && shown.length > 0,
                `${where}: columns ${seen[at]} to ${column} never on screen (${lines[at].slice(seen[at], column)})`,
            );
            began[at] = column;
            seen[at] = Math.max(seen[at], column + shown.length);
        });
    }
    const seconds = (Date.now() - started) / 1000;
    return { screens: screen, seconds, frames, advance, width };
}

browserCase.measured(
    'sideways scrolls of a screen at a time reach every item of a long line, at 16 and 22 px',
    inView(async ({ t, page }) => {
        await page.show(itemLines);
        for (const size of ['', '22px']) {
            const before = await page.evaluate(() =>
                Number(/** @type {HTMLElement} */ (document.querySelector('.listing')).dataset.advance),
            );
            if (size !== '') {
                await page.evaluate((fontSize) => (document.documentElement.style.fontSize = fontSize), size);
                await inPageUntil(
                    page,
                    (was) =>
                        Number(/** @type {HTMLElement} */ (document.querySelector('.listing')).dataset.advance) > was,
                    [before * 1.2],
                );
            }
            const what = size === '' ? 'at the default size' : `at ${size}`;
            const { screens, seconds, frames, advance, width } = await sweepItems(page, what);
            t.diagnostic(
                `${what}: ${screens} screens of ${width} px at ${advance} px a character in ${seconds.toFixed(1)} s, ` +
                    `${((seconds * 1000) / screens).toFixed(0)} ms and ${(frames / screens).toFixed(1)} frames a screen`,
            );
        }
        await page.evaluate(() => (document.documentElement.style.fontSize = ''));
        await assertNoErrors(t, page);
    }),
    viewOptions,
);

// A listing of 8.4 million lines, 25.2 MB, which copy takes whole: line n
// has n % 5 letters (line 0 none), each from a hash of the line's number and
// its column, so that a slice taken some lines off is another text; made in
// the page, and any slice of it made again here from the same letters.
const deepCount = 8.4e6;
const deepCode = (line, column) => 97 + ((Math.imul(line * 5 + column, 0x9e3779b1) >>> 16) % 26);
const deepStart = (line) => Math.floor(line / 5) * 15 + [0, 1, 3, 6, 10][line % 5];
const deepListing = `() => {
    const deepCode = ${deepCode.toString()};
    const bytes = new Uint8Array(${deepStart(deepCount)});
    let at = 0;
    for (let line = 0; line < ${deepCount}; line += 1) {
        for (let column = 0; column < line % 5; column += 1) {
            bytes[at++] = deepCode(line, column);
        }
        bytes[at++] = 10;
    }
    return bytes;
}`;
const deepOffset = (line, column) =>
    deepStart(line) + (column === 'end' ? line % 5 : column === 'padding' ? 0 : Math.min(column, line % 5));
// The text of the deep listing from byte `low` to byte `high`.
function deepSlice(low, high) {
    const bytes = Buffer.alloc(high - low);
    for (let line = 5 * Math.floor(low / 15), at = deepStart(line); at < high; line += 1) {
        for (let column = 0; column <= line % 5; column += 1, at += 1) {
            if (at >= low && at < high) {
                bytes[at - low] = column < line % 5 ? deepCode(line, column) : 10;
            }
        }
    }
    return bytes.toString('latin1');
}

// In the page: the blocks laid out, each { top, height }, once the view has
// measured its lines as `lineHeight` or more, and the line height.
function blocksLaidOut(lineHeight) {
    const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
    const measured = Number(listing.dataset.lineHeight);
    if (measured < lineHeight) {
        return undefined;
    }
    const blocks = [.../** @type {NodeListOf<HTMLElement>} */ (listing.querySelectorAll('.block'))].map((block) => {
        const { top, height } = block.getBoundingClientRect();
        return { top, height };
    });
    return { measured, blocks };
}

browserCase.measured(
    'deep in a listing of 8.4 million lines a change of the font leaves no block overlapping or apart',
    inView(async ({ t, page }) => {
        await page.show(eval(deepListing));
        await page.press('End');
        await page.evaluate(() => {
            const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
            listing.scrollTop = (listing.scrollHeight - listing.clientHeight) / 2;
        });
        const before = await inPageUntil(page, blocksLaidOut, [0]);
        await page.evaluate(() => (document.documentElement.style.fontSize = '22px'));
        // Measured and laid out again at the new size.
        const { blocks, measured } = await inPageUntil(
            page,
            blocksLaidOut,
            [before.measured * 1.3],
            (got) => got?.blocks.every(({ height }) => height > 64 * got.measured - 1) ?? false,
        );
        assert.ok(blocks.length > 1, `${blocks.length} blocks laid out`);
        for (let at = 1; at < blocks.length; at += 1) {
            const gap = blocks[at].top - blocks[at - 1].top - blocks[at - 1].height;
            assert.ok(Math.abs(gap) < 0.5, `block ${at} begins ${gap} px from where the one before it ends`);
            assert.ok(Math.abs(blocks[at].height - 64 * measured) < 0.5, `a block of ${blocks[at].height} px`);
        }
        await page.evaluate(() => (document.documentElement.style.fontSize = ''));
        await assertNoErrors(t, page);
    }),
    viewOptions,
);

browserCase.measured(
    'random drags and shift-clicks copy exactly the text between their ends',
    inView(async ({ t, page }) => {
        // The same gestures each run, from a seed of their own.
        let seed = 2027;
        const below = (count) => {
            seed = (seed * 1103515245 + 12345) % 2147483648;
            return Math.floor((seed / 2147483648) * count);
        };
        // The keys, and the scroll bar's thumb taken to a place chosen at
        // random, as a drag of it takes it.
        const scrolls = ['PageDown', 'PageUp', 'End', 'Home', 'ArrowDown', 'ArrowUp', 'the scroll bar'];
        const scroll = async (how, times) => {
            if (how !== 'the scroll bar') {
                await page.press(how, times);
            } else if (times > 0) {
                await page.scrollBar(below(1000) / 1000);
            }
        };
        const same = (a, b) => a !== undefined && b !== undefined && a[0] === b[0] && a[1] === b[1];
        let last;
        // A place on screen, not where the pointer last went down or up, where a
        // press would count as a second click.
        const somewhere = async (columns, not) => {
            const { first, last: lastLine } = await page.evaluate(linesOnScreen);
            for (;;) {
                const spot = [first + below(lastLine - first + 1), columns[below(columns.length)]];
                if (!same(spot, last) && !same(spot, not)) {
                    return spot;
                }
            }
        };
        const numberedListing = (count) => {
            const whole = numberedText(count);
            return {
                count,
                gestures: 8,
                make: eval(numbered(count)),
                columns: [0, 1, 6, 17, 38, 'end', 'padding'],
                offset: offsetOf,
                slice: (low, high) => whole.slice(low, high),
            };
        };
        const listings = [
            numberedListing(5),
            numberedListing(700),
            numberedListing(163880),
            // More gestures where there is more to go wrong.
            {
                count: deepCount,
                gestures: 16,
                make: eval(deepListing),
                columns: [0, 1, 3, 'end', 'padding'],
                offset: deepOffset,
                slice: deepSlice,
            },
        ];
        const copied = [];
        for (const { count, gestures, make, columns, offset, slice } of listings) {
            await page.show(make);
            for (let gesture = 0; gesture < gestures; gesture += 1) {
                await scroll(scrolls[below(scrolls.length)], 1 + below(3));
                const from = await somewhere(columns);
                let to;
                let what;
                if (below(2) === 0) {
                    to = await somewhere(columns, from);
                    what = `a drag from ${from} to ${to}`;
                    const start = await page.evaluate(pointAt, ...from);
                    await page.mouse.drag(start, await page.evaluate(pointAt, ...to), 5);
                } else {
                    const start = await page.evaluate(pointAt, ...from);
                    await page.mouse.click(start.x, start.y);
                    const how = scrolls[below(scrolls.length)];
                    const times = below(4);
                    await scroll(how, times);
                    to = await somewhere(columns, from);
                    what = `a click at ${from}, ${how} ${times} times, a shift-click at ${to}`;
                    const end = await inPageUntil(page, pointAt, to);
                    await page.mouse.click(end.x, end.y, { shift: true });
                }
                last = to;
                const [low, high] = [offset(...from), offset(...to)].sort((a, b) => a - b);
                await copiedAs(page, slice(low, high), `${count} lines: ${what}`);
                copied.push(`${what}: ${high - low}`);
            }
            t.diagnostic(`${count} lines, the characters copied: ${copied.splice(0).join('; ')}`);
        }
        await assertNoErrors(t, page);
    }),
    viewOptions,
);

// In the page: selects from (line, column) to (line, column) of the only
// view as a script does, standing in for touch's handles and caret
// browsing: with setBaseAndExtent, or with addRange and the first end taken
// as the point before its block's first node. A column past a line's length
// is past its newline. Once the page has told of the change (its listeners,
// the view's first, have run), or 60 frames later: true; false while the
// lines are not laid out.
async function selectInLines(anchor, focus, byRange) {
    const point = ([line, column]) => {
        const block = document.querySelector(`.listing .block[data-line="${Math.floor(line / 64) * 64}"]`);
        if (block === null) {
            return undefined;
        }
        const row = line % 64;
        const first = /** @type {ChildNode} */ (block.firstChild);
        if (first.nodeType === Node.TEXT_NODE) {
            const text = /** @type {Text} */ (first).data;
            let offset = 0;
            for (let at = 0; at < row; at += 1) {
                offset = text.indexOf('\n', offset) + 1;
            }
            return { node: first, offset: offset + column };
        }
        // A block of slices of lines: a box for each line.
        return { node: /** @type {ChildNode} */ (block.children[row].firstChild), offset: column };
    };
    const [from, to] = [point(anchor), point(focus)];
    if (from === undefined || to === undefined) {
        return false;
    }
    const selection = /** @type {Selection} */ (getSelection());
    const told = new Promise((done) => {
        let frames = 0;
        const frame = () => (++frames === 60 ? done(undefined) : requestAnimationFrame(frame));
        requestAnimationFrame(frame);
        document.addEventListener('selectionchange', () => done(undefined), { once: true });
    });
    if (byRange) {
        const range = document.createRange();
        const parent = /** @type {Node} */ (from.node.parentNode);
        range.setStart(parent, Array.prototype.indexOf.call(parent.childNodes, from.node));
        range.setEnd(to.node, to.offset);
        selection.removeAllRanges();
        selection.addRange(range);
    } else {
        selection.setBaseAndExtent(from.node, from.offset, to.node, to.offset);
    }
    await told;
    return true;
}

browserCase.measured(
    "a selection the browser makes in the lines is the listing's: copied, kept while scrolled, extended with shift",
    inView(async ({ t, page }) => {
        // Lines of 40 characters after a first line of 5,000, which lays the
        // wide listing out in slices, a box for each line.
        const wide = () => {
            const lines = Array.from({ length: 600 }, (_, at) =>
                `line ${String(at).padStart(5, '0')} `.padEnd(39, '.'),
            );
            return new TextEncoder().encode(`${'#'.repeat(5000)}\n${lines.slice(1).join('\n')}\n`);
        };
        const wideText = `${'#'.repeat(5000)}\n${Array.from({ length: 600 }, (_, at) =>
            `line ${String(at).padStart(5, '0')} `.padEnd(39, '.'),
        )
            .slice(1)
            .join('\n')}\n`;
        const wideOffset = (line, column) => (line === 0 ? column : 5001 + (line - 1) * 40 + column);
        const listings = [
            { make: eval(numbered(5000)), text: numberedText(5000), offset: offsetOf, lines: 'whole lines' },
            { make: wide, text: wideText, offset: wideOffset, lines: 'slices of lines' },
        ];
        const selections = [
            { anchor: [10, 5], focus: [10, 20], what: 'within one line' },
            { anchor: [60, 3], focus: [70, 8], what: 'across blocks' },
            { anchor: [20, 30], focus: [22, 40], what: "ending past a line's end" },
            { anchor: [130, 10], focus: [125, 0], what: 'backwards, across blocks' },
            { anchor: [64, 0], focus: [66, 10], byRange: true, what: 'by a range from between nodes' },
        ];
        for (const { make, text, offset, lines } of listings) {
            await page.show(make);
            for (const { anchor, focus, byRange = false, what } of selections) {
                const named = `${lines}, ${what}`;
                // The view shows the lines, a page at a time from the top.
                const { pageLines } = await page.evaluate(linesOnScreen);
                const toLines = async () => {
                    await page.press('Home');
                    await page.press('PageDown', Math.floor(Math.min(anchor[0], focus[0]) / pageLines));
                };
                await toLines();
                await inPageUntil(page, selectInLines, [anchor, focus, byRange]);
                const [low, high] = [offset(...anchor), offset(...focus)].sort((a, b) => a - b);
                const expected = text.slice(low, high);
                await copiedAs(page, expected, named);
                // Scrolled away, none of it is laid out: the listing holds it,
                // and draws it again once back.
                await page.press('PageDown', 12);
                assert.deepEqual(await page.copy(), [expected], `${named}: copied while scrolled away`);
                await toLines();
                await inPageUntil(
                    page,
                    () => getSelection()?.toString(),
                    [],
                    (drawn) => drawn === expected,
                );
                // Shift with the keys moves its head on from the browser's end.
                await page.press('Shift+ArrowDown', 2);
                await page.press('Shift+ArrowRight');
                // Past a line's end is the start of the next.
                const head = focus[1] >= 40 ? offset(focus[0] + 3, 1) : offset(focus[0] + 2, focus[1] + 1);
                const [from, to] = [offset(...anchor), head].sort((a, b) => a - b);
                await copiedAs(page, text.slice(from, to), `${named}: extended by Shift with the arrows`);
            }
            // A caret, as caret browsing puts in the lines, is where Shift and
            // the arrows select from.
            await page.press('Home');
            await inPageUntil(page, selectInLines, [[30, 7], [30, 7], false]);
            await page.press('Shift+ArrowDown', 2);
            await copiedAs(page, text.slice(offset(30, 7), offset(32, 7)), `${lines}, from a caret`);
        }
        await assertNoErrors(t, page);
    }),
    viewOptions,
);
