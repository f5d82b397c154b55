// The line numbers beside a listing's view and going to a line, in each
// engine, on listings made in the page (as view_selection_test.mjs makes
// its own): Ctrl+G and line 50,000,000 of 67 million lines shown at the top
// with its number beside it; a gutter as wide as the largest number, in
// place over lines scrolled sideways and in no selection or copy; and the
// field of Ctrl+G by the keyboard alone, with its answers to what is no line.

import assert from 'node:assert/strict';
import { join } from 'node:path';

import { assertNoErrors, browserCase, waitUntil } from './common.mjs';
import { pageCode } from './page_code.mjs';

const { script: viewScript } = await pageCode(['listing_view.js']);

// Shows the listing that `make` gives (a function run in the page, given
// nothing, or its text) in a view of its own, focused, once its lines are all known,
// with each copy's text kept in window.copied.
async function show(page, make) {
    await page.evaluateSource(viewScript);
    // As the driver's script, as the page's policy allows no eval.
    await page.evaluateSource(`void (window.made = (${make.toString()})());`);
    await page.evaluate(() => {
        window.copied = [];
        addEventListener('copy', (event) =>
            window.copied.push(/** @type {DataTransfer} */ (event.clipboardData).getData('text/plain')),
        );
        const bytes = /** @type {Uint8Array<ArrayBuffer>} */ (window.made);
        delete window.made;
        window.view = window.createListingView(new Blob([bytes]), { label: 'Made', codePage: 'cp437' });
        /** @type {HTMLElement} */ (document.getElementById('results')).append(window.view.element);
        window.view.element.focus();
    });
    await page.waitFor('.listing[data-state="shown"] .block', 120000);
}

// In the page: the first line wholly shown at the view's top, its text and
// where it stands, and the number the gutter shows in that row and where
// that stands; and the gutter's place against the view's left edge.
function topRow() {
    const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
    const lineHeight = Number(listing.dataset.lineHeight);
    const box = listing.getBoundingClientRect();
    const top = box.top + listing.clientTop;
    /** @type {{ line: number, text: string, top: number } | undefined} */
    let first;
    for (const block of /** @type {NodeListOf<HTMLElement>} */ (listing.querySelectorAll('.block'))) {
        const blockTop = block.getBoundingClientRect().top;
        const texts = block.textContent.split('\n');
        if (texts[texts.length - 1] === '') {
            texts.pop();
        }
        texts.forEach((text, row) => {
            const at = blockTop + row * lineHeight;
            if (at >= top - 0.5 && (first === undefined || at < first.top)) {
                first = { line: Number(block.dataset.line) + row, text, top: at };
            }
        });
    }
    const gutter = /** @type {HTMLElement} */ (listing.querySelector('.listing-gutter'));
    const gutterBox = gutter.getBoundingClientRect();
    const numbersTop = gutterBox.top;
    const row = Math.ceil((top - 0.5 - numbersTop) / lineHeight);
    return {
        first,
        number: (gutter.dataset.numbers ?? '').split('\n')[row],
        numberTop: numbersTop + row * lineHeight,
        gutterLeft: gutterBox.left - (box.left + listing.clientLeft),
        scrollTop: listing.scrollTop,
        scrollLeft: listing.scrollLeft,
    };
}

// In the page: the width the gutter has for its numbers, and the width of
// `largest` in the listing's font.
function gutterFit(largest) {
    const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
    const gutter = /** @type {HTMLElement} */ (listing.querySelector('.listing-gutter'));
    const numbers = getComputedStyle(gutter, '::before');
    const room =
        gutter.getBoundingClientRect().width -
        parseFloat(numbers.paddingLeft) -
        parseFloat(numbers.paddingRight) -
        parseFloat(numbers.borderRightWidth);
    const text = document.createElement('span');
    text.style.position = 'absolute';
    text.textContent = largest;
    listing.append(text);
    const needed = text.getBoundingClientRect().width;
    text.remove();
    return {
        room,
        needed,
        advance: Number(listing.dataset.advance),
        role: gutter.getAttribute('role'),
        label: gutter.getAttribute('aria-label'),
    };
}

// Types `text` a key at a time, as a person does.
async function type(page, text) {
    for (const key of text) {
        await page.press(key);
    }
}

// Whether the field of Ctrl+G is open and has the focus, and its answer.
function goToState() {
    const form = /** @type {HTMLElement | null} */ (document.querySelector('.listing-goto'));
    return {
        open: form !== null && !form.hidden,
        focused: document.activeElement?.closest('.listing-goto') !== null && document.activeElement?.tagName,
        listingFocused: document.activeElement?.classList.contains('listing') ?? false,
        answer: form?.querySelector('[role="status"]')?.textContent ?? '',
        label: form?.querySelector('label')?.textContent ?? '',
    };
}

browserCase.measured(
    'going to line 50,000,000 of 67 million lines shows it on top with its number beside it',
    async ({ t, page }) => {
        // 67,108,864 lines of "a", but line 50,000,000 (49,999,999 counted
        // from 0) of "X" and the one before it of "W", made in 27 copies.
        const lines = 67108864;
        await show(page, () => {
            const bytes = new Uint8Array(2 * 67108864);
            bytes.set([0x61, 10]);
            for (let filled = 2; filled < bytes.length; filled *= 2) {
                bytes.copyWithin(filled, 0, filled);
            }
            bytes[2 * 49999998] = 0x57;
            bytes[2 * 49999999] = 0x58;
            return bytes;
        });
        assert.equal(await page.evaluate(() => window.view.element.dataset.lines), String(lines));
        const fit = await page.evaluate(gutterFit, String(lines));
        assert.ok(fit.room >= fit.needed, `the gutter holds ${lines}: ${JSON.stringify(fit)}`);

        await page.press('Control+g');
        await waitUntil(
            () => page.evaluate(goToState),
            (state) => state.open && state.focused === 'INPUT',
        );
        await type(page, '50000000');
        await page.press('Enter');
        const shown = await waitUntil(
            () => page.evaluate(topRow),
            (now) => now.first?.line === 49999999 && now.number === '50000000',
            { held: true },
        );
        t.diagnostic(`on top: ${JSON.stringify(shown)}`);
        assert.equal(shown.first?.line, 49999999, 'line 50,000,000 is the first shown');
        assert.equal(shown.first?.text, 'X', "and it is that line's text");
        assert.equal(shown.number, '50000000', 'the gutter numbers it');
        assert.ok(
            Math.abs(shown.numberTop - /** @type {{ top: number }} */ (shown.first).top) < 1,
            `its number stands beside it: ${shown.numberTop} and ${shown.first?.top}`,
        );
        const state = await page.evaluate(goToState);
        assert.ok(!state.open && state.listingFocused, 'the field closes, and the listing has the focus again');
        // The line before it is one line up.
        await page.press('ArrowUp');
        const before = await waitUntil(
            () => page.evaluate(topRow),
            (now) => now.first?.line === 49999998 && now.number === '49999999',
            { held: true },
        );
        assert.deepEqual([before.first?.text, before.number], ['W', '49999999'], 'the line before it, numbered');
        await assertNoErrors(t, page);
    },
);

// Lines of letters only, each different, and so long that the view scrolls
// sideways: 1,234 of them, which take a gutter of four digits. Made in the
// page of the same function's text.
const letteredLine = (at) =>
    `line ${Array.from({ length: 4 }, (_, place) => String.fromCharCode(97 + (Math.floor(at / 26 ** place) % 26))).join('')} ${'abcdefghij '.repeat(30)}end`;
const lettered = `() => {
    const line = ${letteredLine};
    return new TextEncoder().encode(Array.from({ length: 1234 }, (_, at) => line(at) + '\\n').join(''));
}`;

browserCase(
    'the gutter is as wide as the largest number, stays put as lines scroll sideways, and is never copied',
    async ({ t, page, work }) => {
        await show(page, lettered);
        const fit = await page.evaluate(gutterFit, '1234');
        assert.ok(
            fit.room >= fit.needed && fit.room < fit.needed + fit.advance,
            `the gutter is as wide as 1234, with less than a character to spare: ${JSON.stringify(fit)}`,
        );
        assert.deepEqual([fit.role, fit.label], ['group', 'Line numbers'], 'screen readers read it as line numbers');
        const atTop = await page.evaluate(topRow);
        assert.deepEqual([atTop.first?.line, atTop.number], [0, '1'], 'line 1 is numbered 1');
        assert.ok(Math.abs(atTop.numberTop - /** @type {{ top: number }} */ (atTop.first).top) < 1);

        // Sideways, the lines pass under the gutter, which stays at the
        // view's left edge, over them.
        for (let step = 0; step < 10; step += 1) {
            await page.press('ArrowRight');
        }
        const sideways = await waitUntil(
            () => page.evaluate(topRow),
            (now) => now.scrollLeft > 100,
            { held: true },
        );
        assert.ok(Math.abs(sideways.gutterLeft) < 0.5, `the gutter stays at the left edge: ${sideways.gutterLeft}`);
        const over = await page.evaluate(() => {
            const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
            const gutter = /** @type {HTMLElement} */ (listing.querySelector('.listing-gutter'));
            const box = gutter.getBoundingClientRect();
            const block = /** @type {HTMLElement} */ (listing.querySelector('.block'));
            const y = block.getBoundingClientRect().top + Number(listing.dataset.lineHeight) / 2;
            return {
                hit: document.elementFromPoint(box.left + box.width / 2, y)?.className,
                linesFrom: block.getBoundingClientRect().left,
                gutterRight: box.right,
            };
        });
        assert.ok(
            over.linesFrom < over.gutterRight,
            `the lines are scrolled under the gutter: ${JSON.stringify(over)}`,
        );
        assert.equal(over.hit, 'listing-gutter', 'the gutter stands over them');
        await page.screenshot(join(work, 'gutter-sideways.png'));

        // A drag in the gutter, back at the lines' start, from the third line
        // to the sixth selects three lines, their numbers none of it.
        await page.evaluate(() => {
            /** @type {HTMLElement} */ (document.querySelector('.listing')).scrollLeft = 0;
        });
        await waitUntil(
            () => page.evaluate(topRow),
            (now) => now.scrollLeft === 0,
            { held: true },
        );
        const from = await page.evaluate(() => {
            const listing = /** @type {HTMLElement} */ (document.querySelector('.listing'));
            const box = /** @type {HTMLElement} */ (listing.querySelector('.listing-gutter')).getBoundingClientRect();
            const block = /** @type {HTMLElement} */ (listing.querySelector('.block')).getBoundingClientRect();
            const lineHeight = Number(listing.dataset.lineHeight);
            return { x: box.left + box.width / 2, y: block.top + 2.5 * lineHeight, lineHeight };
        });
        await page.mouse.drag(from, { x: from.x, y: from.y + 3 * from.lineHeight }, 6);
        const expected = [2, 3, 4].map((at) => `${letteredLine(at)}\n`).join('');
        const selected = await waitUntil(
            () => page.evaluate(() => String(getSelection())),
            (text) => text === expected,
            { held: true },
        );
        assert.equal(selected, expected, 'the drag selects the three lines');
        const copy = async () =>
            waitUntil(
                async () => {
                    await page.evaluate(() => (window.copied = []));
                    await page.press('Control+c');
                    return page.evaluate(() => window.copied);
                },
                (copied) => copied.length === 1 && !/still being read/.test(copied[0]),
            );
        assert.deepEqual(await copy(), [expected], 'and copy takes them, with no number');

        // Select all takes every line and no number, and so does the
        // browser's own selection of everything in the view.
        await page.press('Control+a');
        const all = Array.from({ length: 1234 }, (_, at) => `${letteredLine(at)}\n`).join('');
        assert.deepEqual(
            await waitUntil(copy, (copied) => copied[0] === all),
            [all],
            'select all copies the lines, no number',
        );
        const browsers = await page.evaluate(() => {
            getSelection()?.selectAllChildren(/** @type {HTMLElement} */ (document.querySelector('.listing')));
            return String(getSelection());
        });
        assert.ok(browsers.length > 1000, `the browser selects the lines laid out: ${browsers.length} characters`);
        assert.ok(!/\d/.test(browsers), "the browser's selection of the whole view holds no number");
        await assertNoErrors(t, page);
    },
    { width: 1000, height: 800 },
);

browserCase(
    'ctrl g opens a field that goes to a line by the keyboard and answers what is no line',
    async ({ t, page, work }) => {
        await show(page, lettered);
        await page.press('Control+g');
        const opened = await waitUntil(
            () => page.evaluate(goToState),
            (state) => state.open && state.focused === 'INPUT',
        );
        assert.ok(opened.open && opened.focused === 'INPUT', 'Ctrl+G opens the field, focused');
        assert.match(opened.label, /Go to line/);
        // Answered calmly, and the view stays where it is.
        /** @type {[string, RegExp][]} */
        const answers = [
            ['abc', /“abc” is not a number: type a line's number, from 1 to 1,234\./],
            ['0', /There is no line 0: the lines are 1 to 1,234\./],
            ['99999', /There is no line 99,999: the lines are 1 to 1,234\./],
        ];
        for (const [typed, answer] of answers) {
            await type(page, typed);
            await page.press('Enter');
            const state = await waitUntil(
                () => page.evaluate(goToState),
                (now) => answer.test(now.answer),
            );
            assert.match(state.answer, answer, `the answer to ${typed}`);
            assert.ok(state.open && state.focused === 'INPUT', `the field stays open after ${typed}`);
            assert.equal((await page.evaluate(topRow)).scrollTop, 0, `the view stays where it is after ${typed}`);
        }
        await page.screenshot(join(work, 'go-to-line.png'));
        // The answer's text is selected in the field, so what is typed next
        // takes its place; a number with its groups marked is taken too.
        await type(page, '1,000');
        await page.press('Enter');
        const shown = await waitUntil(
            () => page.evaluate(topRow),
            (now) => now.first?.line === 999 && now.number === '1000',
            { held: true },
        );
        assert.deepEqual([shown.first?.line, shown.number], [999, '1000'], 'line 1,000 is on top, numbered');
        assert.equal(shown.first?.text, letteredLine(999));
        const gone = await page.evaluate(goToState);
        assert.ok(!gone.open && gone.listingFocused, 'Enter closes the field and gives the listing the focus');
        // Escape closes it and leaves the view where it was.
        await page.press('Control+g');
        await waitUntil(
            () => page.evaluate(goToState),
            (state) => state.open && state.focused === 'INPUT',
        );
        await type(page, '5');
        await page.press('Escape');
        const escaped = await waitUntil(
            () => page.evaluate(goToState),
            (state) => !state.open,
        );
        assert.ok(!escaped.open && escaped.listingFocused, 'Escape closes the field and gives the listing the focus');
        assert.equal((await page.evaluate(topRow)).first?.line, 999, 'Escape goes nowhere');
        await assertNoErrors(t, page);
    },
    { width: 1000, height: 800 },
);
