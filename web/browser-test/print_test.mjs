// Printing the page, in each engine: a listing of 5,000 lines prints every
// line, in the code page chosen and with its control bytes marked as the
// view marks them; a longer one prints as a line that names its download;
// the controls never print. The page is printed to PDF where the driver can
// (chromium's CDP, firefox-esr's BiDi, WebDriver's Print Page) and read
// back with pdftotext; the print form itself is checked in every engine.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { assertNoErrors, browserCase, example, filesDir, native, pick, skipUnless } from './common.mjs';
import { trashFile } from './dense_file.mjs';
import { can } from './engines.mjs';
import { pageCode } from './page_code.mjs';

const {
    inNode: { shownText },
} = await pageCode(['code_pages.js'], ['shownText']);
const {
    inNode: { printedLinesMost },
} = await pageCode(['listing_print.js'], ['printedLinesMost']);

// A listing of exactly 5,000 lines: the example's statements, then Trash
// with three newsgroups a line. One name holds 0x81, a carriage return and
// a bell, which each code page shows in its own way.
const fiveThousandLinesGroups = 14847;
function trashWritten(work, name, groups) {
    const file = Buffer.from(trashFile(example, groups));
    const at = file.indexOf('group-1\0');
    Buffer.from([0x81, 0x0d, 0x07]).copy(file, at + 'group-1'.length);
    const path = join(work, name);
    writeFileSync(path, file);
    return path;
}
const collapsed = (text) => text.replace(/\s+/g, ' ').trim();
const lineCountOf = (listing) => listing.toString('latin1').split('\n').length - 1;

// The page printed on A4, as the words pdftotext reads from it, laid out
// as printed, each space between them one space, and its number of pages; the case stops, skipped, where the
// driver cannot print.
async function printed(page, work) {
    skipUnless(can('print'), 'print');
    const pdf = Buffer.from(await page.raw.pdf({ format: 'A4' }));
    const path = join(work, 'page.pdf');
    writeFileSync(path, pdf);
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
    const stopShown = !document.getElementById('stop').hidden;
    const sheet = document.styleSheets[0];
    const printRules = Array.from(sheet.cssRules).filter(
        (rule) => rule instanceof CSSMediaRule && rule.media.mediaText === 'print',
    );
    const first = sheet.cssRules.length;
    for (const rule of printRules) {
        for (const inner of rule.cssRules) {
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
const controlTexts = ['Compiled files to list', 'Show the listings in the code page', 'Or drop files', 'More about this page'];

// Every line of `text`, in order and none missing, whatever the pages or
// the wrapping of a long line cut, in the words of the printed page.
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
async function printFormsRead(page) {
    await page.waitFor('body:not(:has(.print-listing[data-state="reading"]))');
    const states = await page.evaluate(() =>
        Array.from(document.querySelectorAll('.print-listing'), (form) => form.dataset.state));
    assert.ok(states.every((state) => state === 'ready'), `every listing was read for printing: ${states}`);
}

browserCase('prints a listing of 5,000 lines whole, in the code page chosen', async ({ t, page, work }) => {
    const path = trashWritten(work, 'five-thousand.sys', fiveThousandLinesGroups);
    const { listing } = native(path, work);
    assert.equal(lineCountOf(listing), 5000, 'the listing to print has 5,000 lines');
    await pick(page, [path]);
    for (const codePage of ['cp437', 'windows-1252']) {
        await page.select('#code-page', codePage);
        await printFormsRead(page);
        const form = await page.evaluate(() => document.querySelector('.print-listing').textContent);
        assert.equal(form, shownText(listing, codePage), `the print form is the listing as ${codePage} shows it`);
    }

    const { text: printedText } = await page.evaluate(asPrinted);
    assert.ok(printedText.includes('Listed 1 file: 1 listed whole, 0 not.'), 'the summary prints');
    assert.ok(printedText.includes('Listed whole. The file has'), "the file's outcome prints");
    for (const control of controlTexts) {
        assert.ok(!printedText.includes(control), `${control} does not print`);
    }

    const { words, pages } = await printed(page, work);
    t.diagnostic(`${pages} pages printed`);
    assertEveryLine(words, shownText(listing, 'windows-1252'));
    assert.ok(words.includes('group-1⟨81⟩␍␇'), 'the control bytes print marked');
    assert.ok(words.includes('Listed 1 file: 1 listed whole, 0 not.'), 'the summary prints');
    for (const control of controlTexts) {
        assert.ok(!words.includes(control), `${control} does not print`);
    }
    await assertNoErrors(t, page);
});

browserCase('prints a longer listing as a line naming its download', async ({ t, page, work }) => {
    // Stop is shown from the choice until the run ends, which for this file
    // takes a second or more.
    await pick(page, [join(filesDir, 'dense-64mib.sys')], { until: null });
    await page.waitFor('#stop:not([hidden])');
    const whileListing = await page.evaluate(asPrinted);
    assert.ok(whileListing.stopShown, 'Stop is shown while the file is listed');
    assert.ok(!/\bStop\b/.test(whileListing.text), `Stop does not print: ${whileListing.text}`);
    await page.waitFor('body[data-state="done"]');

    const path = trashWritten(work, 'long.sys', 32767);
    assert.ok(lineCountOf(native(path, work).listing) > printedLinesMost, 'the listing is beyond what prints');
    const examplePath = join(work, 'example.sys');
    writeFileSync(examplePath, example);
    const { shown } = await pick(page, [path, examplePath]);
    await printFormsRead(page);
    const note = `too long to print here (a listing prints whole up to ${new Intl.NumberFormat('en').format(printedLinesMost)} lines): to print it, save it with “${shown[0].link}” and print that.`;

    const { text: printedText } = await page.evaluate(asPrinted);
    assert.ok(collapsed(printedText).includes(note), `the note prints: ${printedText.slice(0, 2000)}`);
    assert.ok(!printedText.includes('group-'), 'nothing of the long listing prints');
    assert.ok(printedText.includes('Histcycle 7'), 'the example prints whole beside it');

    const { words, pages } = await printed(page, work);
    assert.ok(words.includes(collapsed(note)), `the note prints: ${words.slice(0, 2000)}`);
    assert.ok(words.includes('Listed 2 files: 2 listed whole, 0 not.'), 'the summary prints');
    assert.ok(!words.includes('group-'), 'nothing of the listing prints');
    // Its longest line, wider than the page, wrapped.
    assertEveryLine(words, shownText(native(examplePath, work).listing, 'cp437'));
    assert.ok(pages <= 2, `${pages} pages`);
    await assertNoErrors(t, page);
});
