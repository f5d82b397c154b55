// The names the page saves a listing under (download_name.js, the module
// the page imports).

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { savedName, savedNames } from '../download_name.js';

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
        ['COM0.sys', '_COM0.sys.lst'],
        ['COM1.sys', '_COM1.sys.lst'],
        ['lpt0', '_lpt0.lst'],
        ['lpt9', '_lpt9.lst'],
        ['COM\u00B9.sys', '_COM\u00B9.sys.lst'],
        ['LPT\u00B3', '_LPT\u00B3.lst'],
        ['CONIN$', '_CONIN$.lst'],
        ['conout$.sys', '_conout$.sys.lst'],
        ['AUX .sys', '_AUX .sys.lst'],
        ['CONSOLE.sys', 'CONSOLE.sys.lst'],
        ['COM10', 'COM10.lst'],
        ['COM\u2074', 'COM\u2074.lst'],
        ['CONIN', 'CONIN.lst'],
        ['xCON', 'xCON.lst'],
    ];
    for (const [name, saved] of cases) {
        assert.equal(savedName(name), saved, JSON.stringify(name));
    }
});

test('the names of one run are distinct, as Windows and macOS tell names apart', () => {
    const named = savedNames();
    const given = [
        'a?b.sys',
        'a*b.sys',
        'a_b.sys',
        'A_B.SYS',
        'noext',
        'noext',
        'a_b (2).sys',
        'e\u0301.sys',
        '\u00e9.sys',
    ];
    assert.deepEqual(given.map(named), [
        'a_b.sys.lst',
        'a_b (2).sys.lst',
        'a_b (3).sys.lst',
        'A_B (4).SYS.lst',
        'noext.lst',
        'noext (2).lst',
        // Taken already, by the second a?b.sys: the next number is free.
        'a_b (2) (2).sys.lst',
        'e\u0301.sys.lst',
        '\u00e9 (2).sys.lst',
    ]);
    // Another run starts afresh.
    assert.equal(savedNames()('a?b.sys'), 'a_b.sys.lst');
    // A copy's number stays within the length, and the .lst with it.
    const long = named(`${'L'.repeat(300)}.sys`);
    const again = named(`${'L'.repeat(300)}.sys`);
    assert.equal(again, `${'L'.repeat(192)} (2).lst`);
    assert.ok(Buffer.byteLength(again) <= 200 && long !== again);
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
