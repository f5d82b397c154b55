// Printing the page, in each engine: a listing of 5,000 lines prints every
// line, in the code page chosen, its control bytes marked as the view marks
// them and its long lines wrapped; a longer one prints as a line that names
// its download; the controls never print. The page is printed to PDF where
// the driver can (chromium's CDP, firefox-esr's BiDi) and read back with
// pdftotext; the print form, and the page as its print rules show it, are
// checked in every engine.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { assertNoErrors, browserCase, choose, example, filesDir, native, pick, skipUnless } from './common.mjs';
import { can } from './engines.mjs';
import { pageCode } from './page_code.mjs';

const { shownText } = (await pageCode(['code_pages.js'])).inNode;
const { printedLinesMost } = (await pageCode(['listing_print.js'])).inNode;

/** @param {Buffer} listing */
const lineCountOf = (listing) => listing.toString('latin1').split('\n').length - 1;
/** @param {string} text */
const collapsed = (text) => text.replace(/\s+/g, ' ').trim();

// The example with 0x81, a carriage return and a bell in its title, which
// each code page shows in its own way.
/** @param {string} work */
function titledExample(work) {
    const titled = Buffer.from(example);
    const titleAt = titled.indexOf('Example gateway');
    assert.ok(titleAt > 0, 'the example has its title');
    Buffer.from([0x45, 0x81, 0x0d, 0x07]).copy(titled, titleAt);
    const path = join(work, 'titled.sys');
    writeFileSync(path, titled);
    return path;
}

// The page printed on A4, as the words pdftotext reads from it laid out as
// printed, each space between them one space, and its number of pages; the
// case stops, skipped, where the driver cannot print.
/**
 * @param {import('./harness').Page} page
 * @param {string} work
 */
async function printed(page, work) {
    skipUnless(can('print'), 'print');
    const path = join(work, 'page.pdf');
    writeFileSync(path, await page.pdf());
    const read = spawnSync('pdftotext', ['-layout', '-enc', 'UTF-8', path, '-'], { maxBuffer: 1 << 28 });
    assert.equal(read.status, 0, `pdftotext: ${read.stderr}`);
    const info = spawnSync('pdfinfo', [path]).stdout.toString();
    // firefox-esr prints "fi" and "fl" as ligatures.
    const text = read.stdout.toString().replaceAll('\ufb01', 'fi').replaceAll('\ufb02', 'fl');
    return { words: collapsed(text.replaceAll('\f', ' ')), pages: Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]) };
}

// The page as print shows it, in any engine: its print rules made rules of
// the screen for a moment, through the CSSOM (the page's policy forbids a
// style element of a script's), and the text then rendered; with whether
// Stop was shown on screen just before.
function asPrinted() {
    const stopShown = !(/** @type {HTMLButtonElement} */ (document.getElementById('stop')).hidden);
    const sheet = document.styleSheets[0];
    const printRules = Array.from(sheet.cssRules).filter(
        (rule) => rule instanceof CSSMediaRule && rule.media.mediaText === 'print',
    );
    const first = sheet.cssRules.length;
    for (const rule of printRules) {
        for (const inner of /** @type {CSSMediaRule} */ (rule).cssRules) {
            sheet.insertRule(inner.cssText, sheet.cssRules.length);
        }
    }
    const text = document.body.innerText;
    while (sheet.cssRules.length > first) {
        sheet.deleteRule(sheet.cssRules.length - 1);
    }
    return { stopShown, text };
}

// What of the page's controls has words of its own.
const controlTexts = [
    'Compiled files to list',
    'Show the listings in the code page',
    'Or drop files',
    'More about this page',
];

// Every line of `text`, in order and none missing, whatever the pages or
// the wrapping of a long line cut, in the words of the printed page.
/**
 * @param {string} words
 * @param {string} text
 */
function assertEveryLine(words, text) {
    let from = 0;
    for (const [number, line] of text.split('\n').entries()) {
        const wanted = collapsed(line);
        if (wanted !== '') {
            const at = words.indexOf(wanted, from);
            assert.ok(at >= 0, `line ${number + 1} prints after the one before: ${wanted}`);
            from = at + wanted.length;
        }
    }
}

// Waits until every listing's print form has been read, in the code page
// now chosen: each is being read from the choice of a code page on.
/** @param {import('./harness').Page} page */
async function printFormsRead(page) {
    await page.waitFor('body:not(:has(.print-listing[data-state="reading"]))');
    const states = await page.evaluate(() =>
        Array.from(
            document.querySelectorAll('.print-listing'),
            (form) => /** @type {HTMLElement} */ (form).dataset.state,
        ),
    );
    assert.ok(
        states.every((state) => state === 'ready'),
        `every listing was read for printing: ${states}`,
    );
    return states.length;
}

browserCase('prints a listing of 5,000 lines whole, in the code page chosen', async ({ t, page, work }) => {
    const paths = [join(filesDir, 'lines-5051.sys'), titledExample(work)];
    const listings = paths.map((path) => native(path, work).listing);
    const lineCount = lineCountOf(listings[0]);
    assert.ok(lineCount >= 5000 && lineCount <= printedLinesMost, `a listing of ${lineCount} lines prints whole`);
    await pick(page, paths);
    for (const codePage of ['cp437', 'windows-1252']) {
        await page.select('#code-page', codePage);
        assert.equal(await printFormsRead(page), listings.length, 'each listing prints whole');
        const forms = await page.evaluate(() =>
            Array.from(document.querySelectorAll('.print-listing'), (form) => form.textContent),
        );
        for (const [at, listing] of listings.entries()) {
            assert.equal(
                forms[at],
                shownText(listing, codePage),
                `the print form is the listing as ${codePage} shows it`,
            );
        }
    }

    const { text } = await page.evaluate(asPrinted);
    assert.ok(text.includes('Listed 2 files: 2 listed whole, 0 not.'), 'the summary prints');
    assert.ok(text.includes('Listed whole. The file has'), "the file's outcome prints");
    for (const control of controlTexts) {
        assert.ok(!text.includes(control), `${control} does not print`);
    }

    const { words, pages } = await printed(page, work);
    t.diagnostic(`${lineCount} lines and the example printed on ${pages} pages`);
    for (const listing of listings) {
        assertEveryLine(words, shownText(listing, 'windows-1252'));
    }
    assert.ok(words.includes('# E⟨81⟩␍␇ple gateway'), 'the control bytes print marked');
    assert.ok(words.includes('Listed 2 files: 2 listed whole, 0 not.'), 'the summary prints');
    for (const control of controlTexts) {
        assert.ok(!words.includes(control), `${control} does not print`);
    }
    await assertNoErrors(t, page);
});

browserCase('prints a longer listing as a line naming its download', async ({ t, page, work }) => {
    // Stop is shown from the choice until the run ends, which for this file
    // takes a second or more.
    await choose(page, [join(filesDir, 'dense-64mib.sys')]);
    await page.waitFor('#stop:not([hidden])');
    const whileListing = await page.evaluate(asPrinted);
    assert.ok(whileListing.stopShown, 'Stop is shown while the file is listed');
    assert.ok(!/\bStop\b/.test(whileListing.text), `Stop does not print: ${whileListing.text}`);
    await page.waitFor('body[data-state="done"]');

    const longPath = join(filesDir, 'dense-64.sys');
    const lineCount = lineCountOf(native(longPath, work).listing);
    assert.ok(lineCount > printedLinesMost, 'the listing is beyond what prints whole');
    const examplePath = join(work, 'example.sys');
    writeFileSync(examplePath, example);
    const listed = await pick(page, [longPath, examplePath]);
    assert.equal(await printFormsRead(page), 1, 'the example prints whole');
    const number = new Intl.NumberFormat('en');
    const note =
        `This listing of ${number.format(lineCount)} lines is too long to print here ` +
        `(a listing prints whole up to ${number.format(printedLinesMost)} lines): ` +
        `to print it, save it with “${listed.shown[0].link}” and print that.`;

    const { text } = await page.evaluate(asPrinted);
    assert.ok(collapsed(text).includes(note), `the note prints: ${text.slice(0, 2000)}`);
    assert.ok(text.includes('Histcycle 7'), 'the example prints whole beside it');

    const { words, pages } = await printed(page, work);
    assert.ok(words.includes(note), `the note prints: ${words.slice(0, 2000)}`);
    assert.ok(words.includes('Listed 2 files: 2 listed whole, 0 not.'), 'the summary prints');
    // The example's longest line, wider than the page, wrapped.
    assertEveryLine(words, shownText(native(examplePath, work).listing, 'cp437'));
    assert.ok(pages <= 2, `the note and the example print on ${pages} pages`);
    await assertNoErrors(t, page);
});
