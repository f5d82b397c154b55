// The search of a whole listing against a plain search of each line's
// whole text: random listings, queries taken from them with their case
// changed or not, in every code page, read in slices of every size from a
// few bytes on; and each match selected in the listing's model, whose copy
// must be the match's text.
//
//   node --test web/tests/listing_search.test.mjs

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { codePages, shownText } from '../code_pages.js';
import { indexListing } from '../listing_index.js';
import { createListingModel } from '../listing_model.js';
import { createListingSearch, foldCase, searchSliceBytes } from '../listing_search.js';

function random(seed) {
    let state = seed >>> 0 || 1;
    const next = () => {
        state ^= state << 13;
        state ^= state >>> 17;
        state ^= state << 5;
        return (state >>> 0) / 2 ** 32;
    };
    return {
        next,
        below: (count) => Math.floor(next() * count),
        pick: (items) => items[Math.floor(next() * items.length)],
    };
}

const encoded = (text) => [...new TextEncoder().encode(text)];

// Lines of letters of both cases, of high bytes, of valid and broken UTF-8
// (İ, Σ and ς among the characters), escapes' own brackets, controls and
// tabs, empty lines and a few lines longer than the smaller slices.
function listing(rng, lineCount) {
    const pieces = [
        () => [0x41 + rng.below(26) + (rng.next() < 0.5 ? 32 : 0)],
        () => [0x80 + rng.below(128)],
        () => encoded(rng.pick(['é', 'É', '€', 'İ', 'Σ', 'σ', 'ς', '😀', '⟨', '␍', '\u202e', '\u00a0'])),
        () => [0xe2, 0x82],
        () => [0x80, 0x80, 0x80, 0x80],
        () => [rng.below(32)].filter((byte) => byte !== 10),
        () => [0x09],
    ];
    const bytes = [];
    for (let line = 0; line < lineCount; line += 1) {
        const length = rng.next() < 0.05 ? 500 + rng.below(1500) : rng.below(40);
        for (let at = 0; at < length; at += 1) {
            bytes.push(...(rng.next() < 0.7 ? pieces[0]() : rng.pick(pieces)()));
        }
        if (line + 1 < lineCount || rng.next() < 0.5) {
            bytes.push(10);
        }
    }
    return Uint8Array.from(bytes);
}

// Each line of a listing, in a code page: its bytes' offsets, its text, and
// the places of its text that stand for whole bytes (where a cut leaves
// both sides showing as in the whole), by their offset in the text.
function shownLines(bytes, codePage) {
    const lines = [];
    for (let start = 0; start < bytes.length;) {
        const newline = bytes.indexOf(10, start);
        const end = newline < 0 ? bytes.length : newline;
        const own = bytes.subarray(start, end);
        const text = shownText(own, codePage);
        const places = new Map();
        for (let cut = 0; cut <= own.length; cut += 1) {
            const before = shownText(own.subarray(0, cut), codePage);
            if (before + shownText(own.subarray(cut), codePage) === text) {
                places.set(before.length, start + cut);
            }
        }
        lines.push({ start, text, places });
        start = end + 1;
    }
    return lines;
}

// The plain search: each line's whole text, every match that stands for
// whole bytes, none overlapping the one before.
function referenceMatches(lines, query, matchCase) {
    const needle = matchCase ? query : foldCase(query);
    const found = [];
    for (const [number, { text, places }] of lines.entries()) {
        const haystack = matchCase ? text : foldCase(text);
        for (let at = haystack.indexOf(needle); at >= 0;) {
            const from = places.get(at);
            const to = places.get(at + needle.length);
            if (from === undefined || to === undefined) {
                at = haystack.indexOf(needle, at + 1);
                continue;
            }
            found.push({ line: number, from, to });
            at = haystack.indexOf(needle, at + needle.length);
        }
    }
    return found;
}

async function searched(bytes, options, sliceBytes) {
    const listingBlob = new Blob([bytes]);
    const read = async (from, to) => new Uint8Array(await listingBlob.slice(from, to).arrayBuffer());
    const search = createListingSearch(read, bytes.length, options, sliceBytes);
    const found = [];
    for await (const { matches } of search.slices()) {
        for (let at = 0; at < matches.length; at += 2) {
            found.push([matches[at], matches[at + 1]]);
        }
    }
    return found;
}

// A query from the text of a line: a part of it, with its case changed
// here and there, a part of what a byte shows (⟨8 or 81 of ⟨81⟩), or text
// that may be nowhere.
function queryFrom(rng, lines) {
    const { text } = rng.pick(lines);
    const kind = rng.below(10);
    if (kind === 0 || text.length === 0) {
        return rng.pick(['⟨8', '8', 'U+', 'zz', '⟩a', 'σ', 'İ', 'i', 'ß']);
    }
    const from = rng.below(text.length);
    const part = text.slice(from, from + 1 + rng.below(Math.min(12, text.length - from)));
    if (kind < 4) {
        return Array.from(part, (character) =>
            rng.next() < 0.5 ? character.toUpperCase() : character.toLowerCase(),
        ).join('');
    }
    return part;
}

test('finds what a plain search of each line finds, in every code page and slice size', async () => {
    for (let seed = 1; seed <= 12; seed += 1) {
        const rng = random(seed);
        const bytes = listing(rng, 1 + rng.below(120));
        const index = indexListing(bytes);
        for (const { id: codePage } of codePages) {
            const lines = shownLines(bytes, codePage);
            const model = createListingModel(new Blob([bytes]), { codePage, index });
            model.readSelectionUpTo(Infinity, (error) => assert.fail(String(error)));
            for (let time = 0; time < 4; time += 1) {
                const query = queryFrom(rng, lines);
                const matchCase = rng.next() < 0.3;
                const sliceBytes = rng.pick([1, 7, 64, 1000, searchSliceBytes]);
                const what = `seed ${seed}, ${codePage}, ${JSON.stringify(query)}, match case ${matchCase}, slices of ${sliceBytes}`;
                const expected = referenceMatches(lines, query, matchCase);
                const found = await searched(bytes, { query, codePage, matchCase }, sliceBytes);
                assert.deepEqual(
                    found,
                    expected.map(({ from, to }) => [from, to]),
                    what,
                );
                // A match selected in the model: its line found, its text
                // copied as shown, and its text the query's.
                for (const { line, from, to } of expected.slice(0, 3)) {
                    const holding = await model.lineAt(from);
                    assert.equal(holding.line, line, `${what}: the line of byte ${from}`);
                    assert.equal(holding.start, lines[line].start, what);
                    const at = (byte) => ({ line, at: byte - holding.start, byte });
                    model.update({ selection: { anchor: at(from), head: at(to) } });
                    const copied = await model.selectedText()?.read;
                    assert.equal(copied, shownText(bytes.subarray(from, to), codePage), `${what}: the copy`);
                    assert.equal(
                        matchCase ? copied : foldCase(/** @type {string} */ (copied)),
                        matchCase ? query : foldCase(query),
                        what,
                    );
                }
            }
            model.dispose();
        }
    }
});

test('matches within lines, not overlapping, folded as documented', async () => {
    /** @type {[string, string, boolean, number[][]][]} */
    const cases = [
        // [listing, query, match case, the matches' byte ranges]
        ['ab\nab', 'b\na', false, []],
        [
            'aaaa',
            'aa',
            false,
            [
                [0, 2],
                [2, 4],
            ],
        ],
        [
            'xAbx\nab',
            'aB',
            false,
            [
                [1, 3],
                [5, 7],
            ],
        ],
        ['xAbx\nab', 'aB', true, []],
        ['İi', 'ii', false, [[0, 3]]],
        [
            'ΟΔΟΣ οδος',
            'οδοσ',
            false,
            [
                [0, 8],
                [9, 17],
            ],
        ],
        ['', 'a', false, []],
        ['abc', '', false, []],
    ];
    for (const [text, query, matchCase, expected] of cases) {
        const bytes = new TextEncoder().encode(text);
        for (const sliceBytes of [1, 3, searchSliceBytes]) {
            assert.deepEqual(
                await searched(bytes, { query, codePage: 'utf-8', matchCase }, sliceBytes),
                expected,
                `${JSON.stringify(query)} in ${JSON.stringify(text)}, slices of ${sliceBytes}`,
            );
        }
    }
    // An escape is found whole, never in part.
    const high = Uint8Array.of(0x61, 0x81, 0x62);
    assert.deepEqual(await searched(high, { query: '⟨81⟩', codePage: 'windows-1252', matchCase: true }), [[1, 2]]);
    assert.deepEqual(await searched(high, { query: '81', codePage: 'windows-1252', matchCase: true }), []);
    assert.deepEqual(await searched(high, { query: 'aü', codePage: 'cp437', matchCase: false }), [[0, 2]]);
});
