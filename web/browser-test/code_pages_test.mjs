// The page's code pages, in each engine: the page offers them in their
// order, the engine shows every byte as node does (whose results
// web/tests/code_pages.test.mjs checks against iconv), and a listing whose
// title holds an undefined byte and a bidirectional control shows both.

import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { assertNoErrors, browserCase, example, pick, waitUntil } from './common.mjs';
import { pageCode } from './page_code.mjs';

const code = await pageCode(['code_pages.js']);
const { codePages, shownText } = code.inNode;

// Every byte, then UTF-8 that holds invisible characters and invalid
// sequences.
const sample = Buffer.concat([
    Buffer.from(Array.from({ length: 256 }, (_, value) => value)),
    Buffer.from('\nZürich \u202ecba\u202c \u200b\u00ad\ufeff\u2028 \u2764\ufe0f \u{e0041} ⟨ ␍ \ufffd\n'),
    Buffer.from([0xe2, 0x82, 0x41, 0xed, 0xa0, 0x80, 0xf0, 0x9f, 0x98, 0x80, 0xf0, 0x9f, 0x98]),
]);

browserCase('offers the code pages in order, CP437 first', async ({ t, page }) => {
    const options = await page.evaluate(() =>
        Array.from(/** @type {HTMLSelectElement} */ (document.getElementById('code-page')).options, (option) => [
            option.value,
            option.text,
        ]),
    );
    assert.deepEqual(
        options,
        codePages.map(({ id, label }) => [id, label]),
        'the code pages offered, in order',
    );
    assert.equal(
        await page.evaluate(() => /** @type {HTMLSelectElement} */ (document.getElementById('code-page')).value),
        'cp437',
    );
    await assertNoErrors(t, page);
});

browserCase('shows every byte in every code page as node does', async ({ page }) => {
    await page.evaluateSource(code.script);
    for (const { id } of codePages) {
        const shown = await page.evaluate(
            (bytes, codePage) => shownText(Uint8Array.from(bytes), codePage),
            [...sample],
            id,
        );
        assert.equal(shown, shownText(sample, id), `the engine shows the sample in ${id} as node does`);
    }
});

// The example, its title beginning with an E, the byte 0x81 that
// Windows-1252 leaves undefined and a U+202E in UTF-8.
browserCase('shows an undefined byte and a bidirectional control in each code page', async ({ t, page, work }) => {
    const titled = Buffer.from(example);
    const titleAt = titled.indexOf('Example gateway');
    assert.ok(titleAt > 0, 'the example has its title');
    Buffer.from([0x45, 0x81, 0xe2, 0x80, 0xae]).copy(titled, titleAt);
    const file = join(work, 'titled.sys');
    writeFileSync(file, titled);
    const titleLines = {
        'cp437': '# EüΓÇ«le gateway',
        'windows-1252': '# E⟨81⟩â€®le gateway',
        'utf-8': '# E⟨81⟩⟨U+202E⟩le gateway',
    };
    await pick(page, [file]);
    for (const [id, titleLine] of Object.entries(titleLines)) {
        await page.select('#code-page', id);
        // The view draws the listing anew a frame or so later.
        const title = `${titleLine} between UUCP and FidoNet\n`;
        const text = await waitUntil(
            () => page.evaluate(() => document.querySelector('section.file .listing')?.textContent ?? ''),
            (shown) => shown.includes(title),
        );
        assert.ok(text.includes(title), `the title in ${id}: ${text.slice(0, 200)}`);
    }
    await page.screenshot(join(work, 'code-pages.png'));
    await assertNoErrors(t, page);
});
