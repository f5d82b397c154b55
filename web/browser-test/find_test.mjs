// The search of a whole listing, in each engine, as a person uses it: the
// field that Ctrl+F opens in a focused listing (and only there), a line
// never laid out found and scrolled to, "N of M" counted as a plain search
// of the program's listing counts, Enter and Shift+Enter round the ends,
// Escape back to the listing with the match for copy, a change of code
// page searching again, and in the listing of 67 million lines the first
// match shown and all counted with no task of the page over 200 ms.

import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import {
    assertNoErrors,
    browserCase,
    example,
    filesDir,
    longestTask,
    native,
    noteLongTasks,
    pick,
    typeInField,
    waitUntil,
} from './common.mjs';
import { can, why } from './engines.mjs';
import { pageCode } from './page_code.mjs';

const {
    inNode: { shownText, foldCase },
} = await pageCode(['code_pages.js', 'listing_search.js']);

// The page's way of writing numbers.
const grouped = (/** @type {number} */ count) => new Intl.NumberFormat('en').format(count);

// The matches of a plain search of each line of a listing as a code page
// shows it: the line and the text of each, in order, none overlapping.
function plainSearch(listing, codePage, query, matchCase) {
    const needle = matchCase ? query : foldCase(query);
    const found = [];
    const lines = shownText(listing, codePage).split('\n');
    for (const [line, text] of lines.entries()) {
        const haystack = matchCase ? text : foldCase(text);
        for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) {
            found.push({ line, text: text.slice(at, at + needle.length) });
        }
    }
    return found;
}

// In the page: the search of the last listing, its listing's lines laid
// out, and what the page shows selected.
function findState() {
    const finds = document.querySelectorAll('.listing-find');
    const find = /** @type {HTMLElement} */ (finds[finds.length - 1]);
    const listings = document.querySelectorAll('.listing');
    const listing = /** @type {HTMLElement} */ (listings[listings.length - 1]);
    const active = document.activeElement;
    return {
        state: find.dataset.state,
        count: find.querySelector('.find-count')?.textContent ?? '',
        barShown: find.querySelector('.find-bar:not([hidden])') !== null,
        focus: active?.classList.contains('find-field') ? 'field' : active === listing ? 'listing' : 'elsewhere',
        laidOut: listing.textContent ?? '',
        // The listing's selection marked while the search field has the
        // focus, or else the page's selection.
        selected: String([...(CSS.highlights.get('listing-selection') ?? [])][0] ?? getSelection()),
    };
}

// Types `text` over the field's text, selected as a double click selects it.
async function typeOver(page, text) {
    await page.evaluate(() => /** @type {HTMLInputElement} */ (document.querySelector('.find-field')).select());
    await typeInField(page, text);
}

// Waits until the search has counted every match and shows one.
const counted = (page, count) =>
    waitUntil(
        () => page.evaluate(findState),
        (now) => now.state === 'counted' && now.count === count,
        { timeout: 120000 },
    );

// Where the selected text (marked, while the search field has the focus)
// stands against the last listing's box, in the page's coordinates, or
// undefined where nothing is selected.
function selectionPlace() {
    const selection = getSelection();
    const range =
        /** @type {Range | undefined} */ ([...(CSS.highlights.get('listing-selection') ?? [])][0]) ??
        (selection !== null && selection.rangeCount > 0 ? selection.getRangeAt(0) : undefined);
    if (range === undefined) {
        return undefined;
    }
    const text = range.getBoundingClientRect();
    const listings = document.querySelectorAll('.listing');
    const listing = /** @type {HTMLElement} */ (listings[listings.length - 1]);
    const box = listing.getBoundingClientRect();
    return {
        inView:
            text.top >= box.top + listing.clientTop &&
            text.bottom <= box.top + listing.clientTop + listing.clientHeight &&
            text.left >= box.left + listing.clientLeft &&
            text.right <= box.left + listing.clientLeft + listing.clientWidth,
    };
}

browserCase('finds a line never laid out, counts N of M and goes round with Enter', async ({ t, page, work }) => {
    const path = join(filesDir, 'large-20mb.sys');
    const listing = native(path, work).listing;
    await pick(page, [path]);
    await page.waitFor('.listing[data-state="shown"] .block');
    await page.evaluate(() => {
        window.copiedText = undefined;
        addEventListener('copy', (event) => (window.copiedText = event.clipboardData?.getData('text/plain')));
    });

    // Ctrl+F elsewhere is the browser's own.
    await page.focus('#code-page');
    await page.press('Control+f');
    assert.equal((await page.evaluate(findState)).barShown, false, 'Ctrl+F outside the listing opens no field');
    await page.focus('.listing');
    await page.press('Control+f');
    const opened = await waitUntil(
        () => page.evaluate(findState),
        (now) => now.focus === 'field',
    );
    assert.ok(opened.barShown && opened.focus === 'field', 'Ctrl+F in the listing opens its field, focused');

    // A text of one line near the end, far from what is laid out.
    const lines = shownText(listing, 'cp437').split('\n');
    const far = lines.length - 40;
    const wanted = lines
        .map((text, line) => ({ text, line, query: text.trim().slice(0, 40).toUpperCase() }))
        .slice(far)
        .find(
            ({ query }) => /^[A-Z0-9 ."]{12,}$/.test(query) && plainSearch(listing, 'cp437', query, false).length === 1,
        );
    assert.ok(wanted !== undefined, 'the listing has a line of its own near its end');
    const query = wanted.query;
    const expectedFar = plainSearch(listing, 'cp437', query, false);
    assert.ok(!(await page.evaluate(findState)).laidOut.includes(wanted.text), 'the line is not laid out yet');
    await typeInField(page, query);
    const found = await counted(page, `1 of ${grouped(expectedFar.length)}`);
    assert.equal(found.count, `1 of ${grouped(expectedFar.length)}`, 'the matches of the query, counted');
    const shown = await waitUntil(
        () => page.evaluate(findState),
        (now) => now.selected === expectedFar[0].text,
    );
    assert.equal(shown.selected, expectedFar[0].text, 'the match is selected as the listing has it');
    assert.ok(shown.laidOut.includes(wanted.text), 'its line is laid out');
    assert.deepEqual(await page.evaluate(selectionPlace), { inView: true }, 'and the match is in view');
    assert.equal(shown.focus, 'field', 'the field keeps the focus');
    await page.screenshot(join(work, 'found.png'));

    // Many matches: N of M with M grouped, Enter and Shift+Enter round the
    // ends, each match selected in turn.
    const many = 'forward';
    const expected = plainSearch(listing, 'cp437', many, false);
    assert.ok(expected.length > 1000, `${expected.length} matches of ${many}`);
    await typeOver(page, many);
    await waitUntil(
        () => page.evaluate(findState),
        (now) => now.state === 'counted' && / of /.test(now.count),
        { timeout: 120000 },
    );
    // A new text shows its first match.
    let index = 0;
    assert.equal((await page.evaluate(findState)).count, `1 of ${grouped(expected.length)}`);
    const stepTo = async (key, by) => {
        await page.press(key);
        index = (index + by + expected.length) % expected.length;
        const now = await waitUntil(
            () => page.evaluate(findState),
            (state) => state.count === `${grouped(index + 1)} of ${grouped(expected.length)}`,
        );
        assert.equal(now.count, `${grouped(index + 1)} of ${grouped(expected.length)}`, `after ${key}`);
        const selected = await waitUntil(
            () => page.evaluate(findState),
            (state) => state.selected === expected[index].text,
        );
        assert.equal(selected.selected, expected[index].text, `match ${index + 1} selected`);
    };
    // Round the start to the last and back, then on and back.
    for (const [key, by] of [
        ['Shift+Enter', -1],
        ['Enter', 1],
        ['Enter', 1],
        ['Enter', 1],
        ['Shift+Enter', -1],
        ['F3', 1],
        ['Shift+F3', -1],
    ]) {
        await stepTo(key, by);
    }

    // Match case counts the matches of the case typed.
    const cased = plainSearch(listing, 'cp437', many, true);
    await page.click('.find-case');
    const casedCount = await waitUntil(
        () => page.evaluate(findState),
        (now) => now.state === 'counted' && (/ of /.test(now.count) || now.count === 'No matches'),
        { timeout: 120000 },
    );
    assert.ok(
        cased.length === 0
            ? casedCount.count === 'No matches'
            : casedCount.count.endsWith(` of ${grouped(cased.length)}`),
        `with Match case: ${casedCount.count} (${cased.length} expected)`,
    );
    await page.click('.find-case');

    // Escape gives the listing the focus back, with the match selected,
    // which copy then takes.
    const before = await waitUntil(
        () => page.evaluate(findState),
        (now) =>
            now.state === 'counted' && now.count.endsWith(` of ${grouped(expected.length)}`) && now.selected !== '',
        { timeout: 120000 },
    );
    await page.press('Escape');
    const closed = await waitUntil(
        () => page.evaluate(findState),
        (now) => now.focus === 'listing' && !now.barShown,
    );
    assert.deepEqual([closed.focus, closed.barShown, closed.state], ['listing', false, 'closed'], 'Escape closes');
    const copied = await waitUntil(
        async () => {
            await page.press('Control+c');
            return page.evaluate(() => window.copiedText);
        },
        (text) => text === before.selected,
    );
    assert.equal(copied, before.selected, 'copy takes the match');
    assert.equal(foldCase(copied ?? ''), many);
    await assertNoErrors(t, page);
});

// The example with 0x81 in its title, which CP437 and CP850 show as ü and
// Windows-1252 as ⟨81⟩.
browserCase('searches again in the code page chosen', async ({ t, page, work }) => {
    const titled = Buffer.from(example);
    const titleAt = titled.indexOf('Example gateway');
    assert.ok(titleAt > 0, 'the example has its title');
    titled[titleAt + 1] = 0x81;
    const path = join(work, 'titled.sys');
    writeFileSync(path, titled);
    await pick(page, [path]);
    await page.waitFor('.listing[data-state="shown"] .block');
    await page.click('.find-open');
    await waitUntil(
        () => page.evaluate(findState),
        (now) => now.focus === 'field',
    );
    await typeInField(page, 'Eü');
    const expectations = [
        ['cp437', '1 of 1', 'Eü'],
        ['windows-1252', 'No matches', ''],
        ['cp850', '1 of 1', 'Eü'],
    ];
    for (const [codePage, count, selected] of expectations) {
        if (codePage !== 'cp437') {
            await page.select('#code-page', codePage);
        }
        const now = await counted(page, count);
        assert.equal(now.count, count, `in ${codePage}`);
        if (selected !== '') {
            const shown = await waitUntil(
                () => page.evaluate(findState),
                (state) => state.selected === selected,
            );
            assert.equal(shown.selected, selected, `in ${codePage}, the match selected`);
        }
    }
    await page.select('#code-page', 'windows-1252');
    await page.focus('.find-field');
    await typeOver(page, 'e⟨81⟩');
    assert.equal((await counted(page, '1 of 1')).count, '1 of 1', 'the byte found as Windows-1252 shows it');
    await assertNoErrors(t, page);
});

// The dense file of nearly 64 MiB: 384 MiB of listing in 67 million lines.
browserCase.measured(
    'finds the last lines of 67 million and counts 67 million matches with no task over 200 ms',
    async ({ t, page, work }) => {
        const path = join(filesDir, 'dense-64mib.sys');
        const listing = native(path, work).listing;
        const countOf = (text) => {
            let count = 0;
            for (let at = listing.indexOf(text); at >= 0; at = listing.indexOf(text, at + text.length)) {
                count += 1;
            }
            return count;
        };
        await pick(page, [path]);
        await page.waitFor('.listing[data-state="shown"] .block', 60000);
        const since = await page.evaluate(() => performance.now());
        await page.focus('.listing');
        await page.press('Control+f');
        await waitUntil(
            () => page.evaluate(findState),
            (now) => now.focus === 'field',
        );
        const gateway = 'Gateway\t\t"mixx gateway"';
        assert.equal(countOf(gateway), 1, 'the gateway line is one of its own');
        assert.ok(listing.indexOf(gateway) > 0.99 * listing.length, 'in the last lines');
        assert.ok(!(await page.evaluate(findState)).laidOut.includes(gateway), 'not laid out');
        const typedAt = await page.evaluate(() => performance.now());
        await typeInField(page, '"MIXX gateway');
        const found = await counted(page, '1 of 1');
        assert.equal(found.count, '1 of 1');
        const shown = await waitUntil(
            () => page.evaluate(findState),
            (now) => now.selected === '"mixx gateway' && now.laidOut.includes(gateway),
        );
        const foundIn = (await page.evaluate(() => performance.now())) - typedAt;
        assert.equal(shown.selected, '"mixx gateway', 'the line found and its match selected');
        assert.deepEqual(await page.evaluate(selectionPlace), { inView: true }, 'and in view');

        // Every line but a few holds "", each found and counted; the first
        // is shown at once.
        const quotes = countOf('""');
        assert.ok(quotes > 67e6, `${quotes} matches`);
        const countFrom = await page.evaluate(() => performance.now());
        await typeOver(page, '""');
        const first = await waitUntil(
            () => page.evaluate(findState),
            (now) => / of /.test(now.count),
        );
        const firstIn = (await page.evaluate(() => performance.now())) - countFrom;
        const all = await counted(page, `1 of ${grouped(quotes)}`);
        const allIn = (await page.evaluate(() => performance.now())) - countFrom;
        assert.equal(all.count, `1 of ${grouped(quotes)}`, 'every match counted');
        assert.match(first.count, /^1 of /, 'the first match shown');
        const { longest, source } = await longestTask(page, since);
        noteLongTasks(t, source);
        t.diagnostic(
            `${grouped(listing.length)} bytes of listing: the gateway line found in ${foundIn.toFixed(0)} ms; ` +
                `the first of ${grouped(quotes)} matches shown in ${firstIn.toFixed(0)} ms (as "${first.count}"), all counted in ` +
                `${allIn.toFixed(0)} ms; the longest task ${longest.toFixed(0)} ms`,
        );
        assert.ok(longest < 200, `a task of ${longest.toFixed(0)} ms while the page searched`);

        // Closed while it counts, the search ends, and its worker with it.
        await typeOver(page, '"');
        await waitUntil(
            () => page.evaluate(findState),
            (now) => / of .*counting/.test(now.count),
        );
        await page.press('Escape');
        if (can('workers')) {
            const workers = await waitUntil(
                async () => page.workerCount(),
                (count) => count === 0,
            );
            assert.equal(workers, 0, 'no worker once the field is closed');
        } else {
            t.diagnostic(why('workers'));
        }
        assert.equal((await page.evaluate(findState)).state, 'closed');
        await assertNoErrors(t, page);
    },
);

// The Send lines of 1.34 million bytes that long-sends.sys lists: a match
// at the end of one is found across the slices the line is read in, and
// scrolled to sideways.
browserCase('scrolls sideways to a match at the end of the longest lines', async ({ t, page, work }) => {
    const path = join(filesDir, 'long-sends.sys');
    const listing = native(path, work).listing;
    await pick(page, [path]);
    await page.waitFor('.listing[data-state="shown"] .block', 60000);
    await page.focus('.listing');
    await page.press('Control+f');
    await waitUntil(
        () => page.evaluate(findState),
        (now) => now.focus === 'field',
    );
    const last = 'LASTSEND-20';
    const expected = plainSearch(listing, 'cp437', last, false);
    assert.equal(expected.length, 1, 'one host sends it');
    await typeInField(page, last);
    await counted(page, '1 of 1');
    const shown = await waitUntil(
        () => page.evaluate(findState),
        (now) => now.selected === expected[0].text,
    );
    assert.equal(shown.selected, expected[0].text, 'the match is selected');
    const place = await waitUntil(
        () => page.evaluate(selectionPlace),
        (now) => now?.inView === true,
    );
    assert.deepEqual(place, { inView: true }, 'and in view, the view scrolled sideways to it');
    await assertNoErrors(t, page);
});
