// The page's code pages: each single-byte table against the system's iconv
// for every byte, and what UTF-8 shows for the characters and the invalid
// sequences that would otherwise show as nothing or move the text around
// them.
//
//   node --test web/tests/code_pages.test.mjs

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { codePages, pieceEnd, shownText } from '../code_pages.js';

// The code pages in the order offered, each single-byte one with its name
// for iconv, and whether DOS showed its 0x7F as a house.
const offered = [
    { id: 'cp437', iconv: 'CP437', dos: true },
    { id: 'cp850', iconv: 'CP850', dos: true },
    { id: 'cp852', iconv: 'CP852', dos: true },
    { id: 'cp866', iconv: 'CP866', dos: true },
    { id: 'koi8-r', iconv: 'KOI8-R' },
    { id: 'windows-1251', iconv: 'WINDOWS-1251' },
    { id: 'windows-1252', iconv: 'WINDOWS-1252' },
    { id: 'iso-8859-1', iconv: 'ISO-8859-1' },
    { id: 'utf-8' },
];
const everyByte = Uint8Array.from({ length: 256 }, (_, value) => value);
const byteEscape = (value) => `⟨${value.toString(16).toUpperCase().padStart(2, '0')}⟩`;

// The code point iconv gives each byte of a code page, null for a byte it
// refuses. Each byte is followed by a newline, so that the bytes that -c
// leaves out show as a newline alone.
function iconvCodePoints(name) {
    const input = Buffer.alloc(512, 0x0a);
    everyByte.forEach((value) => {
        input[2 * value] = value;
    });
    const run = spawnSync('iconv', ['-c', '-f', name, '-t', 'UTF-32LE'], { input });
    assert.equal(run.error, undefined, `iconv: ${run.error}`);
    const points = Array.from({ length: run.stdout.length / 4 }, (_, index) => run.stdout.readUInt32LE(4 * index));
    const mapped = [];
    for (let at = 0; mapped.length < 256; at += 1) {
        if (points[at] === 0x0a && mapped.length !== 0x0a) {
            mapped.push(null);
        } else {
            assert.equal(points[at + 1], 0x0a, `iconv -f ${name}: byte ${mapped.length} gave more than one character`);
            mapped.push(points[at]);
            at += 1;
        }
    }
    assert.equal(points.length, 512 - mapped.filter((point) => point === null).length, `iconv -f ${name}`);
    return mapped;
}

test('the code pages are offered in their order, CP437 first', () => {
    assert.deepEqual(
        codePages.map((page) => page.id),
        offered.map((page) => page.id),
    );
    assert.equal(new Set(codePages.map((page) => page.label)).size, codePages.length, 'each label is its own');
});

for (const { id, iconv, dos } of offered.filter((page) => page.iconv)) {
    test(`${id} shows each byte as iconv's ${iconv} has it, or its picture`, () => {
        const expected = iconvCodePoints(iconv).map((point, value) => {
            if (point === null) {
                return byteEscape(value);
            }
            if (value < 0x80) {
                assert.equal(point, value, `${iconv} keeps ASCII`);
            }
            if (value === 0x09 || value === 0x0a) {
                return String.fromCharCode(value);
            }
            if (value < 0x20) {
                return String.fromCharCode(0x2400 + value);
            }
            if (value === 0x7f) {
                return dos ? '⌂' : '␡';
            }
            // The C1 controls and the soft hyphen show as nothing, the
            // no-break space as a space.
            if ((point >= 0x80 && point <= 0x9f) || point === 0xad || point === 0xa0) {
                return byteEscape(value);
            }
            return String.fromCodePoint(point);
        });
        for (const value of everyByte) {
            assert.equal(shownText(Uint8Array.of(value), id), expected[value], `${id}: byte ${byteEscape(value)}`);
        }
        assert.equal(shownText(everyByte, id), expected.join(''), `${id}: the 256 bytes together`);
        assert.equal(shownText(everyByte.subarray(0, 0), id), '');
    });
}

test('the no-break space of every single-byte code page shows as its value, a space as a space', () => {
    const noBreak = { 'cp437': 0xff, 'cp850': 0xff, 'cp852': 0xff, 'cp866': 0xff, 'koi8-r': 0x9a };
    for (const { id } of offered.filter((page) => page.iconv)) {
        const value = noBreak[/** @type {keyof typeof noBreak} */ (id)] ?? 0xa0;
        assert.equal(shownText(Uint8Array.of(0x61, value, 0x20, 0x62), id), `a${byteEscape(value)} b`, id);
    }
});

test('the undefined bytes of Windows-1252 and Windows-1251 are shown as their values', () => {
    const undefinedOf1252 = Uint8Array.of(0x41, 0x81, 0x8d, 0x8f, 0x90, 0x9d, 0x42);
    assert.equal(shownText(undefinedOf1252, 'windows-1252'), 'A⟨81⟩⟨8D⟩⟨8F⟩⟨90⟩⟨9D⟩B');
    assert.equal(shownText(Uint8Array.of(0x98), 'windows-1251'), '⟨98⟩');
});

test('UTF-8 shows each character as itself but the invisible ones, the controls and its own ⟨ and pictures', () => {
    const cases = [
        ['Forward\tf\n  Zürich Москва € 😀 \ufffd', 'Forward\tf\n  Zürich Москва € 😀 \ufffd'],
        ['\0\r\x1b\x7f', '␀␍␛␡'],
        ['a\x85b\x9f', 'a⟨U+0085⟩b⟨U+009F⟩'],
        // The bidirectional controls and marks.
        [
            '\u202ecba\u202c \u2067x\u2069 \u200e\u200f\u061c',
            '⟨U+202E⟩cba⟨U+202C⟩ ⟨U+2067⟩x⟨U+2069⟩ ⟨U+200E⟩⟨U+200F⟩⟨U+061C⟩',
        ],
        // Zero width, soft hyphen, separators; U+FEFF at the start as elsewhere.
        ['\ufeffa\u200bb\u200dc\u2060d\u00ade', '⟨U+FEFF⟩a⟨U+200B⟩b⟨U+200D⟩c⟨U+2060⟩d⟨U+00AD⟩e'],
        ['a\u2028b\u2029c', 'a⟨U+2028⟩b⟨U+2029⟩c'],
        // Variation selectors, tags, fillers, noncharacters.
        ['\u2764\ufe0f \u{e0041}\u{e0100}', '\u2764⟨U+FE0F⟩ ⟨U+E0041⟩⟨U+E0100⟩'],
        ['\u3164\u115f\uffa0\u034f', '⟨U+3164⟩⟨U+115F⟩⟨U+FFA0⟩⟨U+034F⟩'],
        ['\ufdd0\ufffe\uffff\u{1fffe}\u{10ffff}', '⟨U+FDD0⟩⟨U+FFFE⟩⟨U+FFFF⟩⟨U+1FFFE⟩⟨U+10FFFF⟩'],
        // The no-break spaces, which would pass for a space.
        ['a\u00a0b\u2007c\u202fd e', 'a⟨U+00A0⟩b⟨U+2007⟩c⟨U+202F⟩d e'],
        // What the page itself shows in place of other bytes.
        ['⟨81⟩ ␍ ␡', '⟨U+27E8⟩81⟩ ⟨U+240D⟩ ⟨U+2421⟩'],
    ];
    for (const [text, shown] of cases) {
        assert.equal(shownText(new TextEncoder().encode(text), 'utf-8'), shown, JSON.stringify(text));
    }
});

test('UTF-8 shows each byte of an invalid sequence as its value', () => {
    /** @type {[ArrayLike<number>, string][]} */
    const cases = [
        // Every byte alone: the ASCII ones are characters, the others invalid.
        [
            everyByte,
            shownText(everyByte.subarray(0, 0x80), 'cp437').replace('⌂', '␡') +
                Array.from(everyByte.subarray(0x80), byteEscape).join(''),
        ],
        [[0x41, 0xe2, 0x82, 0x41], 'A⟨E2⟩⟨82⟩A'],
        [[0xc0, 0xaf, 0xe0, 0x80, 0xaf, 0xf0, 0x8f, 0xbf, 0xbf], '⟨C0⟩⟨AF⟩⟨E0⟩⟨80⟩⟨AF⟩⟨F0⟩⟨8F⟩⟨BF⟩⟨BF⟩'],
        [[0xed, 0xa0, 0x80, 0xed, 0x9f, 0xbf], '⟨ED⟩⟨A0⟩⟨80⟩\ud7ff'],
        [[0xf4, 0x90, 0x80, 0x80, 0xf4, 0x8f, 0xbf, 0xbd], '⟨F4⟩⟨90⟩⟨80⟩⟨80⟩\u{10fffd}'],
        [[0xf0, 0x9f, 0x98, 0x80, 0xf0, 0x9f, 0x98], '😀⟨F0⟩⟨9F⟩⟨98⟩'],
        [[0xef, 0xbf, 0xbd, 0x80, 0xe2, 0x80, 0xae, 0x0d, 0x0a], '\ufffd⟨80⟩⟨U+202E⟩␍\n'],
        [[0xef, 0xbb, 0xbf, 0xff, 0xc3, 0xa9], '⟨U+FEFF⟩⟨FF⟩é'],
    ];
    for (const [bytes, shown] of cases) {
        assert.equal(shownText(Uint8Array.from(bytes), 'utf-8'), shown, Buffer.from(bytes).toString('hex'));
    }
});

test('no byte shows as more than four code units', () => {
    // Bytes of every kind: ASCII, C1 controls and invisible characters in
    // UTF-8 (two and three bytes), invalid sequences, and random bytes.
    const kinds = [
        new TextEncoder().encode('a\x85\u00ad\u202e\u{e0041}\u{10ffff}'),
        Uint8Array.of(0x80, 0xc2, 0xe2, 0x80, 0xf4, 0x8f, 0xbf),
        Uint8Array.from({ length: 4096 }, (_, index) => (index * 2654435761) >>> 24),
    ];
    for (const { id } of offered) {
        for (const bytes of kinds) {
            const start = Buffer.from(bytes.subarray(0, 16)).toString('hex');
            assert.ok(shownText(bytes, id).length <= 4 * bytes.length, `${id}: ${start}`);
        }
    }
});

test('a long text is shown whole, invalid or not', () => {
    const line = new TextEncoder().encode('Forward f\t1:2/3 \u202e Zürich \r\n');
    const lines = new Uint8Array(line.length * 20000);
    for (let at = 0; at < lines.length; at += line.length) {
        lines.set(line, at);
    }
    const shownLine = 'Forward f\t1:2/3 ⟨U+202E⟩ Zürich ␍\n';
    assert.equal(shownText(lines, 'utf-8'), shownLine.repeat(20000));
    lines[1] = 0xfe;
    assert.equal(shownText(lines, 'utf-8'), `F⟨FE⟩${shownLine.slice(2)}${shownLine.repeat(19999)}`);
    assert.equal(shownText(lines, 'cp437').length, lines.length, 'one character a byte in CP437');
});

test('pieces cut where pieceEnd says show as the whole does', () => {
    const bytes = (...parts) =>
        Uint8Array.from(
            parts.flatMap((part) => (typeof part === 'string' ? [...new TextEncoder().encode(part)] : part)),
        );
    /** @type {[string, Uint8Array][]} */
    const cases = [
        ['valid characters of every length', bytes('a é € 😀 z', 'x😀😀€€éé')],
        ['a run of continuation bytes', bytes(Array(40).fill(0x81))],
        [
            'lead bytes cut short and overlong',
            bytes([0xf0, 0x9f, 0x98], 'a', [0xe2, 0x82], [0xc0, 0xaf], [0xed, 0xa0, 0x80]),
        ],
        ['a lead byte before a run', bytes([0xf0], Array(9).fill(0x9f), [0xe2], Array(5).fill(0x82))],
        ['hidden characters', bytes('\u202e\u00a0\u200b⟨\r')],
        ['all bytes', Uint8Array.from({ length: 256 }, (_, value) => value)],
    ];
    for (const id of ['utf-8', 'cp437', 'windows-1252']) {
        for (const [what, text] of cases) {
            const whole = shownText(text, id);
            for (let size = 1; size <= 5; size += 1) {
                let shown = '';
                for (let at = 0; at < text.length;) {
                    const end = pieceEnd(text, at + size, id);
                    assert.ok(end > at && end <= text.length, `${id}, ${what}: a piece from ${at} ends at ${end}`);
                    shown += shownText(text.subarray(at, end), id);
                    at = end;
                }
                assert.equal(shown, whole, `${id}, ${what}: pieces of ${size} bytes or more`);
            }
        }
    }
    // The cut waits at most for three bytes that continue a sequence.
    assert.equal(pieceEnd(bytes([0xf0, 0x9f, 0x98, 0x80, 0x81]), 1, 'utf-8'), 4);
    assert.equal(pieceEnd(bytes(Array(8).fill(0x81)), 1, 'utf-8'), 3);
    assert.equal(pieceEnd(bytes('ab'), 9, 'utf-8'), 2);
});

// What the README and the manual page say the page offers: the list between
// `start` and `end`, its roff dashes made plain and its white space made one
// space, so that a list is found however its lines are wrapped.
const documentedLists = [
    {
        name: 'README.md',
        start: 'On screen the listing is shown in the code page chosen: ',
        end: '.',
        namesDefault: true,
    },
    { name: 'cfgshow.1.in', start: 'listing in the code page chosen (', end: ')' },
];
const listIn = ({ name, start, end }) => {
    const text = readFileSync(new URL(`../../${name}`, import.meta.url), 'utf8')
        .replaceAll('\\-', '-')
        .replace(/\s+/g, ' ');
    const from = text.indexOf(start);
    assert.notEqual(from, -1, `${name} does not say "${start}"`);
    return text.slice(from + start.length, text.indexOf(end, from + start.length));
};
// A code page's name as the documents write it: its label up to the words
// in brackets.
const documentedName = (page) => page.label.split(' (')[0];

test('the README and the manual page name each code page offered, and no other', () => {
    const names = codePages.map(documentedName);
    for (const document of documentedLists) {
        const list = listIn(document);
        if (document.namesDefault) {
            const first = list.slice(0, list.indexOf(')') + 1);
            assert.ok(
                first.startsWith(`${names[0]} (`) && first.includes('the default'),
                `${document.name} names ${names[0]} first, as the default: ${list}`,
            );
        }
        // Each word of the list that could be a code page's name.
        const named = list.match(/\b(?:CP\d+|KOI8-\w|Windows-\d+|ISO-\d+-\d+|UTF-\d+)\b/g) ?? [];
        assert.deepEqual([...new Set(named)].sort(), [...names].sort(), `${document.name}: ${list}`);
    }
});
