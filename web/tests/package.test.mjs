// The npm package, installed from its tarball, lists files as the program
// does: the same listing, the same diagnostics after the banner, the same
// exit status. CFGSHOW_PROGRAM holds the program's command, one item a line;
// CFGSHOW_SOURCE_DIR the project's sources.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { listFile } from 'cfgshow';

const [command, ...commandArguments] = (process.env.CFGSHOW_PROGRAM ?? '').split('\n');
const sourceDir = process.env.CFGSHOW_SOURCE_DIR ?? '';
const scratch = mkdtempSync(join(tmpdir(), 'cfgshow-package-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// What the program writes for a file of these bytes named `name`.
function asTheProgramLists(bytes, name) {
    writeFileSync(join(scratch, name), bytes);
    const run = spawnSync(command, [...commandArguments, name], { cwd: scratch, maxBuffer: 1 << 30 });
    assert.equal(run.error, undefined);
    // The banner ends with the first blank line.
    const bannerEnd = run.stderr.indexOf('\n\n') + 2;
    assert.ok(bannerEnd > 1, `no banner in ${run.stderr}`);
    return { listing: run.stdout, diagnostics: run.stderr.subarray(bannerEnd), status: run.status };
}

async function assertListedAsByTheProgram(bytes, name) {
    const listed = await listFile(bytes, name);
    assert.ok(listed.listing instanceof Uint8Array && listed.diagnostics instanceof Uint8Array);
    const expected = asTheProgramLists(bytes, name);
    assert.equal(listed.status, expected.status, name);
    assert.equal(Buffer.from(listed.diagnostics).toString('latin1'), expected.diagnostics.toString('latin1'), name);
    assert.ok(Buffer.from(listed.listing).equals(expected.listing), `the listings of ${name} differ`);
    return listed;
}

const example = readFileSync(join(sourceDir, 'examples', 'example.sys'));

test('the example is listed whole, as committed beside it', async () => {
    const listed = await assertListedAsByTheProgram(example, 'example.sys');
    assert.equal(listed.status, 0);
    assert.equal(listed.diagnostics.length, 0);
    assert.ok(Buffer.from(listed.listing).equals(readFileSync(join(sourceDir, 'examples', 'example.lst'))));
});

test('cut copies of the example get the diagnostics of the program', async () => {
    for (const length of [3000, 1834, 100, 0]) {
        const listed = await assertListedAsByTheProgram(example.subarray(0, length), `cut-${length}.sys`);
        assert.equal(listed.status, 1);
        assert.notEqual(listed.diagnostics.length, 0);
    }
});

test("the listing fuzz target's corpus and regressions are listed as by the program", async () => {
    for (const folder of ['corpus/listing', 'regressions/listing']) {
        const directory = join(sourceDir, 'fuzz', folder);
        for (const name of readdirSync(directory).filter((entry) => !entry.startsWith('.'))) {
            await assertListedAsByTheProgram(readFileSync(join(directory, name)), `${name}.sys`);
        }
    }
});

test('files listed at the same time do not mix', async () => {
    const names = ['one.sys', 'two.sys', 'three.sys'];
    const listed = await Promise.all(names.map((name) => listFile(example, name)));
    for (const [index, name] of names.entries()) {
        const expected = asTheProgramLists(example, name);
        assert.ok(Buffer.from(listed[index].listing).equals(expected.listing), name);
    }
});

test('input is held in memory within the limit of the program for a pipe', async () => {
    // The example's header on bytes that fill the limit, which the program
    // lists as it lists a file of them, and one byte more, which it refuses.
    const limit = 64 << 20;
    const filling = new Uint8Array(limit);
    filling.set(example);
    await assertListedAsByTheProgram(filling, 'limit.sys');
    const beyond = new Uint8Array(limit + 1);
    beyond.set(example);
    const listed = await listFile(beyond, 'beyond.sys');
    assert.equal(listed.status, 1);
    assert.equal(listed.listing.length, 0);
    assert.equal(
        Buffer.from(listed.diagnostics).toString(),
        'cfgshow: BEYOND.SYS cannot seek and is longer than 64 MiB.\n',
    );
});

test('the bytes are taken at the call: changing them after it changes nothing', async () => {
    const bytes = new Uint8Array(example);
    const listing = listFile(bytes, 'taken.sys');
    bytes.fill(0);
    const listed = await listing;
    assert.equal(listed.status, 0);
    assert.ok(Buffer.from(listed.listing).equals(asTheProgramLists(example, 'taken.sys').listing));
});

test("what is not bytes and a name is refused with the package's own TypeError", async () => {
    const detached = new Uint8Array(example);
    structuredClone(detached.buffer, { transfer: [detached.buffer] });
    // Called as an untyped program would call it.
    const untyped = /** @type {any} */ (listFile);
    /** @type {[string, () => Promise<unknown>, RegExp][]} */
    const wrongCalls = [
        ['text', () => untyped('bytes', 'a.sys'), /the bytes must be a Uint8Array/],
        ['an ArrayBuffer', () => untyped(example.buffer, 'a.sys'), /the bytes must be a Uint8Array/],
        ['an Int8Array', () => untyped(new Int8Array(4), 'a.sys'), /the bytes must be a Uint8Array/],
        ['a detached buffer', () => untyped(detached, 'a.sys'), /detached/],
        ['no name', () => untyped(example), /the name must be a string/],
        ['a name with NUL', () => untyped(example, 'a\0.sys'), /the name must be a string/],
        ['a name not a string', () => untyped(example, 7), /the name must be a string/],
    ];
    for (const [what, call, message] of wrongCalls) {
        // Refused by a rejected promise, never by a throw.
        const called = call();
        assert.ok(called instanceof Promise, what);
        await assert.rejects(
            called,
            (error) => error instanceof TypeError && /^cfgshow: /.test(error.message) && message.test(error.message),
            what,
        );
    }
});
