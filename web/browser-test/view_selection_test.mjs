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
import { can, pause, why } from './engines.mjs';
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
            addEventListener('copy', (event) => window.copied.push(event.clipboardData?.getData('text/plain') ?? ''));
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

// The engine's page with what these cases do to it.
function viewPage(page) {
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
                window.made = new Uint8Array();
                window.view = window.createListingView(new Blob([/** @type {Uint8Array<ArrayBuffer>} */ (bytes)]), {
                    label: 'Made',
                    codePage: shownIn,
                    index: undefined,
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
        // Presses the key; a key that scrolls, until the scroll (which may be
        // animated) has ended, the position holding between two reads, each
        // after the view has drawn a frame. Any other key returns at once, so
        // that what follows it can come before the page has done with it.
        async press(key, times = 1) {
            for (let time = 0; time < times; time += 1) {
                await page.press(key);
            }
            if (!/^(Page(Up|Down)|Home|End|Arrow(Up|Down|Left|Right))$/.test(key)) {
                return;
            }
            await waitUntil(
                () =>
                    page.evaluate(
                        () =>
                            new Promise((done) =>
                                requestAnimationFrame(() => {
                                    const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
                                    done([listing.scrollTop, listing.scrollLeft]);
                                }),
                            ),
                    ),
                () => true,
                { every: 100, held: true },
            );
        },
        // Copies, and again while the view says that the selection is still
        // being read, as it asks; what the copy put on the clipboard, and
        // whether it went through the browser's clipboard once read.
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
                const waiting = await page.evaluate(() =>
                    /still being read/.test(document.querySelector('.listing-note')?.textContent ?? ''),
                );
                if (!waiting || time === 100) {
                    return { copied: await page.evaluate(() => window.copied), once: false };
                }
                await pause(50);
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
            const lineHeight = /** @type {HTMLElement} */ (
                document.querySelector('.listing-probe > div')
            ).getBoundingClientRect().height;
            const lines = /** @type {HTMLElement} */ (listing.querySelector('.listing-lines'));
            const top = box.top + 8 - ((lines.getBoundingClientRect().top - box.top) % lineHeight);
            // Just within the lines' first character, nearer its start.
            const left = /** @type {HTMLElement} */ (listing.querySelector('.block')).getBoundingClientRect().left + 1;
            return { x: left, y: top + 2.5 * lineHeight, lineHeight };
        });
        await page.mouse.drag(from, { x: from.x, y: from.y + 4 * from.lineHeight }, 8);
        const dragged = await page.evaluate(() => String(getSelection()));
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
        assert.equal(await page.evaluate(() => String(getSelection())), dragged, 'the selection drawn again');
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
                const lineHeight = /** @type {HTMLElement} */ (
                    document.querySelector('.listing-probe > div')
                ).getBoundingClientRect().height;
                const blocks = [...document.querySelectorAll('.listing .block')].map((block) =>
                    block.getBoundingClientRect(),
                );
                const box = /** @type {HTMLElement} */ (document.querySelector('.listing')).getBoundingClientRect();
                // None, for a moment while the view lays its blocks out anew.
                const topBlock = /** @type {HTMLElement | undefined} */ (
                    [...document.querySelectorAll('.listing .block')].find(
                        (block, at) => blocks[at].top <= box.top + 8 && blocks[at].bottom > box.top + 8,
                    )
                );
                const row =
                    topBlock === undefined
                        ? NaN
                        : Math.floor((box.top + 8 - topBlock.getBoundingClientRect().top) / lineHeight);
                return {
                    lineHeight,
                    blocks: blocks.map(({ top, height }) => ({ top, height })),
                    topLine: Number(topBlock?.dataset.line) + row,
                };
            });
        // The view lays its blocks out again once its observer sees the
        // change, a frame or more later.
        const contiguous = ({ blocks }) =>
            blocks.every(
                (block, at) => at === 0 || Math.abs(block.top - blocks[at - 1].top - blocks[at - 1].height) < 0.5,
            );
        const before16 = await geometry();
        await page.evaluate(() => (document.documentElement.style.fontSize = '22px'));
        const after22 = await waitUntil(
            geometry,
            (now) =>
                now.lineHeight > before16.lineHeight * 1.3 &&
                contiguous(now) &&
                Math.abs(now.topLine - before16.topLine) <= 1,
            { held: true },
        );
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
        const pageLines = await page.evaluate(
            () =>
                Math.floor(
                    /** @type {HTMLElement} */ (document.querySelector('.listing')).clientHeight /
                        /** @type {HTMLElement} */ (
                            document.querySelector('.listing-probe > div')
                        ).getBoundingClientRect().height,
                ) - 1,
        );
        await page.press('PageDown');
        const paged = await waitUntil(geometry, (now) => now.topLine - after22.topLine === pageLines);
        assert.equal(paged.topLine - after22.topLine, pageLines, 'Page Down moves by a page of the new lines');
        await page.evaluate(() => (document.documentElement.style.fontSize = ''));
        await waitUntil(geometry, (now) => now.lineHeight === before16.lineHeight && contiguous(now));
        // A listing shorter than the view, which grows with it, while listed;
        // its observer reports a loop, were there one, in the frame that
        // follows each change.
        await page.show(eval(numbered(5)));
        for (const size of ['22px', '']) {
            await page.evaluate((fontSize) => {
                document.documentElement.style.fontSize = fontSize;
                return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
            }, size);
        }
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
                    characters: [...listing.querySelectorAll('.block')].reduce(
                        (sum, block) => sum + block.textContent.length,
                        0,
                    ),
                    firstLine: listing.querySelector('.block')?.textContent.split('\n')[0],
                    right: listing.getBoundingClientRect().right,
                    end: (() => {
                        const range = document.createRange();
                        const text = /** @type {Text | undefined} */ (listing.querySelector('.block')?.firstChild);
                        const at = text?.data.indexOf('line 0 end') ?? -1;
                        if (text === undefined || at < 0) {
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
        // The view lays out what comes into view a frame or so later.
        const end = await waitUntil(
            shown,
            (now) => now.end !== undefined && (now.firstLine ?? '').endsWith('⟨81⟩line 0 end'),
            { held: true },
        );
        assert.ok(end.end !== undefined, "the line's end is laid out");
        assert.ok(end.end.left > 0 && end.end.right <= end.right, `and on screen: ${JSON.stringify(end.end)}`);
        assert.ok(end.firstLine.endsWith('⟨81⟩line 0 end'), end.firstLine.slice(-40));
        // Down and back, and in another code page, it stays where it is
        // sideways.
        await page.press('End');
        await page.press('Home');
        assert.equal((await shown()).scrollLeft, end.scrollLeft, 'End and Home keep the sideways position');
        await page.evaluate(() => window.view.setCodePage('cp437'));
        // The view draws the lines anew a frame or so later.
        const in437 = await waitUntil(shown, (now) => /^\u00fc/.test(now.firstLine ?? ''));
        assert.ok(in437.firstLine.length < 20000 && /^\u00fc+$/.test(in437.firstLine.slice(0, 100)), 'in CP437');
        const { longest, source } = await longestTask(page, since);
        noteLongTasks(t, source);
        t.diagnostic(`the longest task: ${Math.round(longest)} ms`);
        assert.ok(longest < 200, `a task of ${longest} ms`);
    }),
    viewOptions,
);
