// The page's code pages in the system's chromium, headless: the page offers
// them in their order, chromium shows every byte as node does (whose
// results web/tests/code_pages.test.mjs checks against iconv), and a
// listing whose title holds an undefined byte and a bidirectional control
// shows both.
//
//   node code_pages_test.mjs PAGE CODE_PAGES_JS WORK_DIR
//
// PAGE is the built cfgshow.html, CODE_PAGES_JS the web/code_pages.js it
// was built from; WORK_DIR receives the file listed and a screenshot of its
// listing in UTF-8, code-pages.png.

import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { inChromium } from './chromium.mjs';

const [page_path, code_pages_path, work_dir] = process.argv.slice(2).map((path) => resolve(path));
const source_dir = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const { codePages, shownText } = new Function(`${readFileSync(code_pages_path, 'utf8')}
return { codePages, shownText };`)();

// Every byte, then UTF-8 that holds invisible characters and invalid
// sequences.
const sample = Buffer.concat([
    Buffer.from(Array.from({ length: 256 }, (_, value) => value)),
    Buffer.from('\nZürich \u202ecba\u202c \u200b\u00ad\ufeff\u2028 \u2764\ufe0f \u{e0041} ⟨ ␍ \ufffd\n'),
    Buffer.from([0xe2, 0x82, 0x41, 0xed, 0xa0, 0x80, 0xf0, 0x9f, 0x98, 0x80, 0xf0, 0x9f, 0x98]),
]);

// The example, its title beginning with an E, the byte 0x81 that
// Windows-1252 leaves undefined and a U+202E in UTF-8.
rmSync(work_dir, { recursive: true, force: true });
mkdirSync(work_dir, { recursive: true });
const example = readFileSync(join(source_dir, 'examples', 'example.sys'));
const title_at = example.indexOf('Example gateway');
assert.ok(title_at > 0, 'the example has its title');
Buffer.from([0x45, 0x81, 0xe2, 0x80, 0xae]).copy(example, title_at);
const file = join(work_dir, 'titled.sys');
writeFileSync(file, example);
const title_lines = {
    'cp437': '# EüΓÇ«le gateway',
    'windows-1252': '# E⟨81⟩â€®le gateway',
    'utf-8': '# E⟨81⟩⟨U+202E⟩le gateway',
};


await inChromium(async (browser) => {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(pathToFileURL(page_path).href, { waitUntil: 'load' });

    const options = await page.$$eval('#code-page option', (all) => all.map((option) => [option.value, option.text]));
    assert.deepEqual(options, codePages.map(({ id, label }) => [id, label]), 'the code pages offered, in order');
    assert.equal(await page.$eval('#code-page', (select) => select.value), 'cp437', 'CP437 is chosen first');

    for (const { id } of codePages) {
        const shown = await page.evaluate(
            (bytes, code_page) => shownText(Uint8Array.from(bytes), code_page), [...sample], id);
        assert.equal(shown, shownText(sample, id), `chromium shows the sample in ${id} as node does`);
    }

    await (await page.$('#files')).uploadFile(file);
    await page.waitForSelector('body[data-state="done"]', { timeout: 60000 });
    for (const [id, title_line] of Object.entries(title_lines)) {
        await page.select('#code-page', id);
        const text = await page.$eval('section.file .listing', (listing) => listing.textContent);
        const title = `${title_line} between UUCP and FidoNet\n`;
        assert.ok(text.includes(title), `the title in ${id}: ${text.slice(0, 200)}`);
    }
    await (await page.$('section.file')).screenshot({ path: join(work_dir, 'code-pages.png') });
    assert.deepEqual(errors, [], 'the page raised no error');
    console.log(`code pages test passed: ${codePages.length} code pages, ${sample.length} bytes each`);
});
