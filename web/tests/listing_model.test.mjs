// The listing's model against a reference that holds the whole text:
// random sequences of selecting, extending, selecting all and changing the
// code page, over listings of every shape, each selection's text equal to
// the slice of the whole text between its two ends.
//
//   node --test web/tests/listing_model.test.mjs

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { codePages, shownText } from '../code_pages.js';
import { indexListing, linesPerBlock } from '../listing_index.js';
import { createListingModel } from '../listing_model.js';

// A small generator of its own, so that a failure can be made again from
// its seed.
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

// Lines of ASCII, of high bytes, of valid and broken UTF-8, empty lines and
// lines longer than a piece, with or without a newline at the end.
function listing(rng, lineCount) {
    const pieces = [
        () => [0x61 + rng.below(26)],
        () => [0x80 + rng.below(128)],
        () => [0xc3, 0xa9],
        () => [0xe2, 0x82, 0xac],
        () => [0xf0, 0x9f, 0x98, 0x80],
        () => [0xe2, 0x82],
        () => [0x80, 0x80, 0x80, 0x80, 0x80],
        () => [rng.below(32)].filter((byte) => byte !== 10),
        () => [0x09],
    ];
    const bytes = [];
    for (let line = 0; line < lineCount; line += 1) {
        const length = rng.next() < 0.01 ? 40000 + rng.below(5000) : rng.below(60);
        for (let at = 0; at < length; at += 1) {
            bytes.push(...(rng.next() < 0.6 ? pieces[0]() : rng.pick(pieces)()));
        }
        if (line + 1 < lineCount || rng.next() < 0.5) {
            bytes.push(10);
        }
    }
    return Uint8Array.from(bytes);
}

// What the model must give: the offsets of the lines, and the whole text in
// each code page, by which the text before a position is a prefix of it.
function reference(bytes) {
    const starts = [0];
    for (let at = 0; at < bytes.length; at += 1) {
        if (bytes[at] === 10 && at + 1 < bytes.length) {
            starts.push(at + 1);
        }
    }
    const lineCount = bytes.length === 0 ? 0 : starts.length;
    // Where each line ends before its newline.
    const lineEnd = (line) =>
        line + 1 < starts.length ? starts[line + 1] - 1 : bytes.length - (bytes.at(-1) === 10 ? 1 : 0);
    const texts = new Map();
    const whole = (codePage) => {
        if (!texts.has(codePage)) {
            texts.set(codePage, shownText(bytes, codePage));
        }
        return texts.get(codePage);
    };
    return { starts, lineCount, lineEnd, whole };
}

const unitsBefore = (bytes, byte, codePage) => shownText(bytes.subarray(0, byte), codePage).length;

/** Checks that a position stands in its line, where a character begins. */
function checkPosition(ref, bytes, position, codePage, what) {
    if (position.line === ref.lineCount) {
        assert.deepEqual(position, { line: ref.lineCount, at: 0, byte: bytes.length }, `${what}: the end`);
        return;
    }
    const start = ref.starts[position.line];
    assert.equal(position.byte, start + position.at, `${what}: byte and line agree`);
    assert.ok(position.byte <= ref.lineEnd(position.line), `${what}: within its line`);
    const before = unitsBefore(bytes, position.byte, codePage);
    const whole = ref.whole(codePage);
    assert.equal(
        shownText(bytes.subarray(0, position.byte), codePage) + shownText(bytes.subarray(position.byte), codePage),
        whole,
        `${what}: the text on either side of byte ${position.byte} shows as in the whole`,
    );
    assert.ok(before <= whole.length);
}

async function selectedText(model) {
    const selected = model.selectedText();
    if (selected === undefined) {
        return '';
    }
    return selected.ready ? selected.text : selected.read;
}

async function runOperations(seed, { lineCount, asBlob, indexed }) {
    const rng = random(seed);
    const bytes = listing(rng, lineCount);
    const ref = reference(bytes);
    const codePage = rng.pick(codePages).id;
    const model = createListingModel(asBlob ? new Blob([bytes]) : bytes, {
        codePage,
        index: indexed ? indexListing(bytes) : undefined,
    });
    if (!indexed) {
        await new Promise((done, failed) => {
            model.subscribe(() => model.lines.done && done(undefined));
            model.indexAll(failed);
            if (model.lines.done) {
                done(undefined);
            }
        });
    }
    model.readSelectionUpTo(Infinity, (error) => assert.fail(String(error)));
    assert.equal(model.lineCount(), ref.lineCount, 'the lines counted');

    const somewhere = () => [rng.below(ref.lineCount + 2) - 1, rng.below(80) - 5 + (rng.next() < 0.1 ? 70000 : 0)];
    const done = [];
    for (let step = 0; step < 40; step += 1) {
        const operation = rng.pick(['select', 'extend', 'extend', 'all', 'codePage']);
        const { selection } = model.state;
        if (operation === 'select' || (operation === 'extend' && selection === undefined)) {
            const [line, at] = somewhere();
            const position = await model.position(line, at);
            model.update({ selection: { anchor: position, head: position } });
        } else if (operation === 'extend') {
            const [line, at] = somewhere();
            const head = await model.position(line, at);
            model.update({ selection: { anchor: /** @type {any} */ (selection).anchor, head } });
        } else if (operation === 'all') {
            model.selectAll();
        } else {
            const next = rng.pick(codePages).id;
            model.update({ codePage: next });
            // A position stays on its bytes; in UTF-8 it moves on to where a
            // character begins, as a view takes it again.
            if (selection !== undefined) {
                const again = async (position) => model.position(position.line, position.at);
                model.update({
                    selection: { anchor: await again(selection.anchor), head: await again(selection.head) },
                });
            }
        }
        done.push(operation);
        const what = `seed ${seed}, after ${done.join(', ')}`;
        const now = model.state;
        const shown = now.codePage;
        if (now.selection === undefined) {
            assert.equal(await selectedText(model), '', what);
            continue;
        }
        checkPosition(ref, bytes, now.selection.anchor, shown, `${what}: the anchor`);
        checkPosition(ref, bytes, now.selection.head, shown, `${what}: the head`);
        const [from, to] = [now.selection.anchor.byte, now.selection.head.byte].sort((a, b) => a - b);
        const expected = ref.whole(shown).slice(unitsBefore(bytes, from, shown), unitsBefore(bytes, to, shown));
        assert.equal(await selectedText(model), expected, what);
    }
    model.dispose();
}

test('random selections give the text between their ends, in every code page', async () => {
    const shapes = [
        { lineCount: 0, asBlob: true, indexed: true },
        { lineCount: 1, asBlob: false, indexed: false },
        { lineCount: 5, asBlob: true, indexed: true },
        { lineCount: linesPerBlock, asBlob: true, indexed: false },
        { lineCount: linesPerBlock + 1, asBlob: false, indexed: true },
        { lineCount: 7 * linesPerBlock + 13, asBlob: true, indexed: true },
        { lineCount: 300, asBlob: true, indexed: false },
    ];
    for (const [at, shape] of shapes.entries()) {
        for (let seed = 1; seed <= 6; seed += 1) {
            await runOperations(1000 * at + seed, shape);
        }
    }
});

test('a position past a line is its end, before the listing its start, after it the end', async () => {
    const bytes = new TextEncoder().encode('ab\n\ncdé\nlast');
    const model = createListingModel(new Blob([bytes]), { codePage: 'utf-8', index: indexListing(bytes) });
    /** @type {[[number, number], { line: number, at: number, byte: number }][]} */
    const cases = [
        [[0, 1], { line: 0, at: 1, byte: 1 }],
        [[0, 99], { line: 0, at: 2, byte: 2 }],
        [[1, 5], { line: 1, at: 0, byte: 3 }],
        [[-1, 4], { line: 0, at: 0, byte: 0 }],
        // Inside é, on to its end.
        [[2, 3], { line: 2, at: 4, byte: 8 }],
        [[3, 9], { line: 3, at: 4, byte: 13 }],
        [[4, 0], { line: 4, at: 0, byte: 13 }],
        [[99, 0], { line: 4, at: 0, byte: 13 }],
    ];
    for (const [[line, at], expected] of cases) {
        assert.deepEqual(await model.position(line, at), expected, `line ${line}, byte ${at}`);
    }
    model.update({ codePage: 'cp437' });
    assert.deepEqual(await model.position(2, 3), { line: 2, at: 3, byte: 7 }, 'a byte of its own in CP437');
});

test('the selection read for copy: none over the limit, a new one replacing the old, subscribers told', async () => {
    const bytes = new TextEncoder().encode('0123456789\n'.repeat(20));
    const model = createListingModel(new Blob([bytes]), { codePage: 'cp437', index: indexListing(bytes) });
    model.readSelectionUpTo(100, (error) => assert.fail(String(error)));
    const told = [];
    model.subscribe((changed) => told.push(changed));
    const at = async (line) => model.position(line, 0);
    model.update({ selection: { anchor: await at(0), head: await at(5) } });
    const first = model.selectedText();
    model.update({ selection: { anchor: await at(9), head: await at(1) } });
    assert.equal(await first?.read, '0123456789\n'.repeat(5), 'a read begun is finished');
    assert.equal(await model.selectedText()?.read, '0123456789\n'.repeat(8), 'the selection backwards');
    model.selectAll();
    assert.equal(await model.selectedText()?.read, undefined, 'more than the limit');
    assert.equal(model.selectedText()?.ready, true);
    model.update({ selection: null });
    assert.equal(model.selectedText(), undefined);
    assert.ok(told.filter((change) => change.selection).length === 4, 'each change of the selection told');
    model.update({ codePage: 'utf-8' });
    assert.deepEqual(told.at(-1), { codePage: true });
});
