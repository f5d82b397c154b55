// The npm package, installed from its tarball, lists files as the program
// does: the same listing, the same diagnostics after the banner, the same
// exit status. CFGSHOW_PROGRAM holds the program's command, one item a line;
// CFGSHOW_SOURCE_DIR the project's sources; CFGSHOW_INPUT_LIMIT the build's
// module of the most bytes of a file the lister takes (input_limit.js).

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import vm from 'node:vm';

import { listFile } from 'cfgshow';

const [command, ...commandArguments] = (process.env.CFGSHOW_PROGRAM ?? '').split('\n');
const sourceDir = process.env.CFGSHOW_SOURCE_DIR ?? '';
// One past the limit, which tells that a file is beyond it.
const { inputLimit } = await import(pathToFileURL(resolve(process.env.CFGSHOW_INPUT_LIMIT ?? '')).href);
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

test('files listed at the same time do not mix, also while the lister is being made', async () => {
    const names = ['one.sys', 'two.sys', 'three.sys'];
    const files = [example, example.subarray(0, 3000), example];
    const expected = names.map((name, index) => asTheProgramLists(files[index], name));
    // In a process of its own, the calls wait for the lister together, the
    // bytes they were given changed as they wait.
    const run = spawnSync(
        process.execPath,
        [
            '--input-type=module',
            '-e',
            `import { readFileSync } from 'node:fs';
            const { listFile } = await import('cfgshow');
            const example = readFileSync(process.argv[1]);
            const files = [example, example.subarray(0, 3000), example];
            const names = ${JSON.stringify(names)};
            const listing = Promise.all(names.map((name, index) => listFile(files[index], name)));
            example.fill(0);
            const listed = await listing;
            console.log(JSON.stringify(listed.map(({ listing, status }) => [Buffer.from(listing).toString('base64'), status])));`,
            join(sourceDir, 'examples', 'example.sys'),
        ],
        { encoding: 'utf8' },
    );
    assert.equal(run.status, 0, run.stderr);
    const whileMade = JSON.parse(run.stdout);
    const once = await Promise.all(names.map((name, index) => listFile(files[index], name)));
    for (const [index, name] of names.entries()) {
        assert.equal(whileMade[index][0], expected[index].listing.toString('base64'), `${name}, while made`);
        assert.equal(whileMade[index][1], expected[index].status, `${name}, while made`);
        assert.ok(Buffer.from(once[index].listing).equals(expected[index].listing), name);
    }
});

test('a call that fails in the middle of its listing rejects, and the next lists as the program does', async () => {
    // The listing grows in a resizable buffer (node 20 and later), whose
    // growth fails here once the module has begun to hand it out.
    const resize = ArrayBuffer.prototype.resize;
    ArrayBuffer.prototype.resize = () => {
        throw new RangeError('no room for the listing');
    };
    try {
        await assert.rejects(listFile(example, 'failed.sys'), /no room for the listing/);
    } finally {
        ArrayBuffer.prototype.resize = resize;
    }
    await assertListedAsByTheProgram(example, 'after.sys');
    await assertListedAsByTheProgram(example.subarray(0, 1834), 'cut-after.sys');
});

test('input is held in memory within the limit of the program for a pipe', async () => {
    // The example's header on bytes that fill the limit, which the program
    // lists as it lists a file of them, and one byte more, which it refuses.
    const limit = inputLimit - 1;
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
        `cfgshow: BEYOND.SYS cannot seek and is longer than ${limit / 2 ** 20} MiB.\n`,
    );
});

test('an engine without WebAssembly SIMD gets an error that says so', () => {
    // Such an engine refuses the module and finds the smallest module of
    // SIMD invalid; another error of the module is passed on as it is.
    const run = (/** @type {string} */ validates) =>
        spawnSync(
            process.execPath,
            [
                '--input-type=module',
                '-e',
                `WebAssembly.compile = () => Promise.reject(new WebAssembly.CompileError('refused'));
                WebAssembly.validate = () => ${validates};
                const { listFile } = await import('cfgshow');
                await listFile(new Uint8Array(8), 'a.sys').catch((error) => console.log(error.message));`,
            ],
            { encoding: 'utf8' },
        );
    assert.equal(
        run('false').stdout,
        "cfgshow: this engine does not run WebAssembly's SIMD (128-bit vectors), which the lister needs\n",
    );
    assert.equal(run('true').stdout, 'refused\n');
});

test('the bytes are taken at the call: changing them after it changes nothing', async () => {
    const bytes = new Uint8Array(example);
    const listing = listFile(bytes, 'taken.sys');
    bytes.fill(0);
    const listed = await listing;
    assert.equal(listed.status, 0);
    assert.ok(Buffer.from(listed.listing).equals(asTheProgramLists(example, 'taken.sys').listing));
});

test('any BufferSource of any realm is taken: buffers, typed arrays and DataViews', async () => {
    const expected = asTheProgramLists(example, 'source.sys').listing;
    const other = vm.createContext({});
    const inOtherRealm = (/** @type {string} */ code) => {
        const made = vm.runInContext(`(bytes) => { ${code} }`, other);
        return made(Uint8Array.from(example));
    };
    // The example's bytes with others around them, which the view leaves out.
    const framed = new Uint8Array(example.length + 7);
    framed.set(example, 3);
    const shared = new SharedArrayBuffer(example.length);
    new Uint8Array(shared).set(example);
    const resizable = new ArrayBuffer(example.length, { maxByteLength: 2 * example.length });
    new Uint8Array(resizable).set(example);
    const sources = [
        ['an ArrayBuffer', Uint8Array.from(example).buffer],
        ['an Int8Array', new Int8Array(Uint8Array.from(example).buffer)],
        // The example has an even length.
        ['a Uint16Array', new Uint16Array(Uint8Array.from(example).buffer)],
        ['a DataView inside a larger buffer', new DataView(framed.buffer, 3, example.length)],
        ['a view inside a larger buffer', framed.subarray(3, 3 + example.length)],
        ['a SharedArrayBuffer', shared],
        ['a resizable ArrayBuffer', resizable],
        ['a Buffer', Buffer.from(example)],
        ["another realm's Uint8Array", inOtherRealm('return new Uint8Array(bytes);')],
        ["another realm's ArrayBuffer", inOtherRealm('return new Uint8Array(bytes).buffer;')],
        ["another realm's DataView", inOtherRealm('return new DataView(new Uint8Array(bytes).buffer);')],
    ];
    for (const [what, source] of sources) {
        const listed = await listFile(source, 'source.sys');
        assert.ok(Buffer.from(listed.listing).equals(expected), what);
    }
});

test("what is not bytes and a name is refused with the package's own TypeError", async () => {
    const detached = new Uint8Array(example);
    structuredClone(detached.buffer, { transfer: [detached.buffer] });
    const detachedBuffer = Uint8Array.from(example).buffer;
    structuredClone(detachedBuffer, { transfer: [detachedBuffer] });
    const revoked = Proxy.revocable(new Uint8Array(example), {});
    revoked.revoke();
    // Views of the example's bytes at the end of a resizable buffer, which
    // then shrinks to leave them out.
    const shrunk = new ArrayBuffer(2 * example.length, { maxByteLength: 2 * example.length });
    const outOfBounds = [
        new Uint8Array(shrunk, example.length, example.length),
        new DataView(shrunk, example.length, example.length),
    ];
    shrunk.resize(example.length);
    const lookalike = { [Symbol.toStringTag]: 'ArrayBuffer', byteLength: 4, length: 4 };
    Object.setPrototypeOf(lookalike, Uint8Array.prototype);
    // Called as an untyped program would call it.
    const untyped = /** @type {any} */ (listFile);
    const notBytes = /the bytes must be an ArrayBuffer, a typed array or a DataView/;
    /** @type {[string, () => Promise<unknown>, RegExp][]} */
    const wrongCalls = [
        ['text', () => untyped('bytes', 'a.sys'), notBytes],
        ['an array', () => untyped([1, 2, 3], 'a.sys'), notBytes],
        ['nothing', () => untyped(undefined, 'a.sys'), notBytes],
        ['a Blob', () => untyped(new Blob([example]), 'a.sys'), notBytes],
        ['a Proxy of a Uint8Array', () => untyped(new Proxy(new Uint8Array(example), {}), 'a.sys'), notBytes],
        ['a revoked Proxy', () => untyped(revoked.proxy, 'a.sys'), notBytes],
        ["an object with a Uint8Array's prototype", () => untyped(lookalike, 'a.sys'), notBytes],
        ['a detached buffer under a view', () => untyped(detached, 'a.sys'), /detached/],
        ['a detached ArrayBuffer', () => untyped(detachedBuffer, 'a.sys'), /detached/],
        ['a typed array past its shrunk buffer', () => untyped(outOfBounds[0], 'a.sys'), /past the end/],
        ['a DataView past its shrunk buffer', () => untyped(outOfBounds[1], 'a.sys'), /past the end/],
        ['no name', () => untyped(example), /the name must be a string/],
        ['a name with NUL', () => untyped(example, 'a\0.sys'), /the name must be a string/],
        ['a name not a string', () => untyped(example, 7), /the name must be a string/],
        ['a revoked Proxy as the name', () => untyped(example, revoked.proxy), /the name must be a string/],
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
