// The names the page saves a listing under and shows a file by
// (download_name.js, the module the page imports).

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { savedName, shownName } from '../download_name.js';

const utf8Size = (text) => Buffer.byteLength(text, 'utf8');

test('names that every system takes are saved as they are, with .lst', () => {
    for (const name of [
        'example.sys',
        'KESTAL.SYS',
        'a b.sys',
        'Übersicht (2).sys',
        'שלום.sys',
        '日本.sys',
        'x',
        '😀.sys',
    ]) {
        assert.equal(savedName(name), `${name}.lst`, name);
    }
});

test('characters no system or browser keeps, and those not seen, become _', () => {
    const cases = [
        ['report\u202Eexe.sys', 'report_exe.sys.lst'],
        ['a\u200Bb\uFEFFc\u2066d\u2069.sys', 'a_b_c_d_.sys.lst'],
        ['<>:"/\\|?*~.sys', '__________.sys.lst'],
        ['tab\there\nnew\rline\x7F\x01.sys', 'tab_here_new_line__.sys.lst'],
        ['line\u2028par\u2029.sys', 'line_par_.sys.lst'],
        ['non\uFDD0\uFFFE\u{10FFFF}.sys', 'non___.sys.lst'],
        ['lone\uD800.sys', 'lone_.sys.lst'],
        ['pair\u{1F600}.sys', 'pair\u{1F600}.sys.lst'],
    ];
    for (const [name, saved] of cases) {
        assert.equal(savedName(name), saved, JSON.stringify(name));
    }
});

test('dots and white space at the ends, which browsers and Windows drop, become _', () => {
    const cases = [
        ['.hidden.sys', '_hidden.sys.lst'],
        ['...sys', '___sys.lst'],
        [' space.sys', '_space.sys.lst'],
        ['\u3000wide.sys', '_wide.sys.lst'],
        ['name.', 'name_.lst'],
        ['name. .', 'name___.lst'],
        ['name ', 'name_.lst'],
        ['.', '_.lst'],
        ['', '_.lst'],
    ];
    for (const [name, saved] of cases) {
        assert.equal(savedName(name), saved, JSON.stringify(name));
    }
});

test('the device names of Windows are prefixed, with any extension, in any case', () => {
    const cases = [
        ['CON', '_CON.lst'],
        ['con.sys', '_con.sys.lst'],
        ['Nul.tar.gz', '_Nul.tar.gz.lst'],
        ['COM1.sys', '_COM1.sys.lst'],
        ['lpt9', '_lpt9.lst'],
        ['COM\u00B9.sys', '_COM\u00B9.sys.lst'],
        ['AUX .sys', '_AUX .sys.lst'],
        ['CONSOLE.sys', 'CONSOLE.sys.lst'],
        ['COM0.sys', 'COM0.sys.lst'],
        ['COM10', 'COM10.lst'],
        ['xCON', 'xCON.lst'],
    ];
    for (const [name, saved] of cases) {
        assert.equal(savedName(name), saved, JSON.stringify(name));
    }
});

test('long names are cut to 200 bytes of UTF-8 with .lst kept, never inside a character', () => {
    const ascii = `${'L'.repeat(239)}.sys`;
    assert.equal(savedName(ascii), `${'L'.repeat(196)}.lst`);
    assert.equal(savedName('L'.repeat(196)), `${'L'.repeat(196)}.lst`);
    for (const [unit, size] of /** @type {[string, number][]} */ ([
        ['é', 2],
        ['日', 3],
        ['\u{1F600}', 4],
    ])) {
        for (const lead of ['', 'a', 'ab', 'abc']) {
            const saved = savedName(lead + unit.repeat(200));
            assert.ok(utf8Size(saved) <= 200, `${saved.length} bytes`);
            assert.ok(utf8Size(saved) > 200 - size, `cut short: ${utf8Size(saved)} bytes`);
            assert.ok(saved.endsWith(`${unit}.lst`) && !saved.includes('\uFFFD'), 'cut inside a character');
            assert.equal(saved.isWellFormed?.() ?? true, true);
        }
    }
    // What the cut leaves at the end is no dot or space, and a device name
    // keeps its prefix within the limit.
    assert.equal(savedName(`${'a'.repeat(195)}. tail`), `${'a'.repeat(195)}_.lst`);
    assert.equal(savedName(`CON.${'x'.repeat(300)}`), `_CON.${'x'.repeat(191)}.lst`);
});

test('the name shown writes out what would not be seen, as the program does', () => {
    const cases = [
        ['example.sys', 'example.sys'],
        ['tab\tnew\nret\r.sys', 'tab\\tnew\\nret\\r.sys'],
        ['\x01\x1F\x7F', '\\x01\\x1F\\x7F'],
        ['report\u202Eexe.sys', 'report\\xE2\\x80\\xAEexe.sys'],
        ['a\u200Bb\uFEFF', 'a\\xE2\\x80\\x8Bb\\xEF\\xBB\\xBF'],
        ['\u2066x\u2069', '\\xE2\\x81\\xA6x\\xE2\\x81\\xA9'],
        ['\u0085', '\\xC2\\x85'],
        ['.lead <>:"|?*~ trail. ', '.lead <>:"|?*~ trail. '],
        ['שלום 😀', 'שלום 😀'],
    ];
    for (const [name, shown] of cases) {
        assert.equal(shownName(name), shown, JSON.stringify(name));
    }
});
