// Lists compiled files with the program's WebAssembly module, for the page's
// worker and the npm package. The module comes from the build: emscripten's
// loader, the module's bytes in base64 (cfgshow-module), and the most bytes
// of a file worth handing to the module (cfgshow-input-limit: one past the
// limit tells that the file is beyond it).

import createCfgshowModule, { wasmBase64 } from 'cfgshow-module';
import { inputLimit } from 'cfgshow-input-limit';

/**
 * An error of the package's own, whose message starts with the program's
 * name, as its diagnostics do.
 * @param {ErrorConstructor | TypeErrorConstructor | RangeErrorConstructor} Type
 * @param {string} text
 */
const failure = (Type, text) => new Type(`cfgshow: ${text}`);

// The smallest module with a function of WebAssembly's 128-bit SIMD, which
// the lister's scans are built with: () -> v128, giving v128.const 0.
const simdProbe = Uint8Array.of(
    ...[0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00],
    ...[0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b],
    ...[0x03, 0x02, 0x01, 0x00],
    ...[0x0a, 0x16, 0x01, 0x14, 0x00, 0xfd, 0x0c, ...new Array(16).fill(0), 0x0b],
);

/** @type {Promise<WebAssembly.Module> | undefined} */
let compiledCfgshow;

/**
 * A new instance of the module, compiled once for all of them.
 * @returns {Promise<any>}
 */
export async function freshCfgshow() {
    if (compiledCfgshow === undefined) {
        // An engine without WebAssembly's SIMD refuses the module; it is told
        // so rather than by the engine's word for an invalid module.
        compiledCfgshow = WebAssembly.compile(Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0))).catch(
            (error) => {
                throw WebAssembly.validate(simdProbe)
                    ? error
                    : failure(
                          Error,
                          "this engine does not run WebAssembly's SIMD (128-bit vectors), which the lister needs",
                      );
            },
        );
        // A compilation that failed is tried again for the next file.
        compiledCfgshow.catch(() => {
            compiledCfgshow = undefined;
        });
    }
    const compiled = await compiledCfgshow;
    // The module is instantiated from the bytes above, never fetched; the
    // loader would wait for ever on an instantiation that failed.
    return new Promise((resolve, reject) => {
        createCfgshowModule({
            instantiateWasm(imports, receive) {
                WebAssembly.instantiate(compiled, imports).then(receive, reject);
                return {};
            },
        }).then(resolve, reject);
    });
}

/**
 * Copies `bytes` into the instance's memory, and gives their address there.
 * @param {any} cfgshow
 * @param {Uint8Array} bytes
 */
function copyIn(cfgshow, bytes) {
    const at = cfgshow._malloc(Math.max(bytes.length, 1));
    if (at === 0) {
        throw failure(RangeError, `no memory for ${bytes.length} bytes`);
    }
    cfgshow.HEAPU8.set(bytes, at);
    return at;
}

/**
 * @typedef {object} Gatherer
 * @property {(block: Uint8Array) => void} take
 * @property {() => void} end
 */

/**
 * Gathers the blocks of a listing into parts of 16 MiB, each handed to
 * `takePart` once full, and the last at end(). `takePart` gives true when it
 * keeps the part, so that the next is a new one, or false when it is done
 * with it, so that it is filled again and the gatherer holds one part at most.
 * @param {(part: Uint8Array<ArrayBuffer>) => boolean} takePart
 * @returns {Gatherer}
 */
export function partGatherer(takePart) {
    const partSize = 2 ** 24;
    let part = new Uint8Array(0);
    let used = 0;
    function handOver() {
        if (takePart(part.subarray(0, used))) {
            part = new Uint8Array(0);
        }
        used = 0;
    }
    return {
        take(block) {
            for (let at = 0; at < block.length;) {
                if (part.length === 0) {
                    part = new Uint8Array(partSize);
                }
                const count = Math.min(block.length - at, partSize - used);
                part.set(block.subarray(at, at + count), used);
                used += count;
                at += count;
                if (used === partSize) {
                    handOver();
                }
            }
        },
        end() {
            if (used > 0) {
                handOver();
            }
            part = new Uint8Array(0);
        },
    };
}

// The most bytes a listing may grow to in one buffer: the most a Uint8Array
// holds in the engines of the package's reach.
const largestListing = 2 ** 32 - 1;

// Gathers the blocks of a listing into one buffer. Where an ArrayBuffer can
// be resizable (node 20 and the browsers), the blocks go straight into one
// that grows in place, as they come, and the listing is a view of it: one
// copy of each byte. Elsewhere they go into parts of 16 MiB, copied into a
// buffer of the listing's size at the end; each part is dropped once copied,
// and freed at once where ArrayBuffer.prototype.transfer is, so that the
// copy costs the listing's size and a part.
function listingGatherer() {
    /** @type {any} */
    let growing;
    try {
        growing = new ArrayBuffer(0, /** @type {any} */ ({ maxByteLength: largestListing }));
    } catch {
        // Address space for it may be short.
    }
    if (growing?.resizable === true) {
        let size = 0;
        return {
            /** @param {Uint8Array} block */
            take(block) {
                growing.resize(size + block.length);
                new Uint8Array(growing, size, block.length).set(block);
                size += block.length;
            },
            joined: () => new Uint8Array(growing, 0, size),
        };
    }
    /** @type {Uint8Array[]} */
    const parts = [];
    const gatherer = partGatherer((part) => parts.push(part) > 0);
    return {
        take: gatherer.take,
        joined() {
            gatherer.end();
            const listing = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
            for (let at = 0; parts.length > 0;) {
                const part = /** @type {Uint8Array} */ (parts.shift());
                listing.set(part, at);
                at += part.length;
                /** @type {any} */ (part.buffer).transfer?.(0);
            }
            return listing;
        },
    };
}

/**
 * @typedef {object} Listed
 * @property {Uint8Array} listing
 * @property {Uint8Array} diagnostics
 * @property {number} status
 */

/**
 * Runs one file through the program's loop in `cfgshow`, an instance of the
 * module: `bytes` is as much of the file as the program would take into
 * memory, copied into the instance's memory, and `name` the name it is
 * listed under. The module lists the bytes where they are in its memory and
 * hands the listing out block by block as it writes it, each block given to
 * `listing`, and what its joined() makes of them is given as the listing; the
 * diagnostics come in a buffer of their own. Once the run is done, the
 * instance's memory holds nothing of it. `givenUp`: the buffer of `bytes` is
 * the caller's to let go, and is let go once its bytes are in the instance's
 * memory. `between`, called once the file is copied in, before each block is
 * given and before the blocks are joined, may end the run by throwing: the
 * error comes out of this call, and the instance is not to be used again, as
 * after any error of this call.
 * @template T
 * @param {any} cfgshow
 * @param {Uint8Array} bytes
 * @param {string} name
 * @param {{ take(block: Uint8Array): void, joined(): T }} listing
 * @param {{ givenUp?: boolean, between?: () => void }} [how]
 * @returns {{ listing: T, diagnostics: Uint8Array, status: number }}
 */
export function listHeld(cfgshow, bytes, name, listing, { givenUp = false, between = () => {} } = {}) {
    cfgshow.takeListing = (/** @type {Uint8Array} */ block) => {
        between();
        listing.take(block);
    };
    const nameAt = copyIn(cfgshow, new TextEncoder().encode(`${name}\0`));
    const bytesAt = copyIn(cfgshow, bytes);
    const size = bytes.length;
    // The memory the run takes, had and given back, so that it is there
    // when the run asks for it; had not, the run says so as the program would.
    const runMemory = cfgshow._malloc(cfgshow._cfgshow_run_memory());
    if (runMemory !== 0) {
        cfgshow._free(runMemory);
    }
    if (givenUp) {
        // Freed at once where ArrayBuffer.prototype.transfer is, so that the
        // file is not held twice while it is listed.
        /** @type {any} */ (bytes.buffer).transfer?.(0);
    }
    between();
    const listed = cfgshow._cfgshow_list(bytesAt, size, nameAt);
    // The memory may have grown during the run, which replaces HEAPU8.
    const at = cfgshow._cfgshow_diagnostics(listed) >>> 0;
    const diagnostics = cfgshow.HEAPU8.slice(at, at + (cfgshow._cfgshow_diagnostics_size(listed) >>> 0));
    const status = cfgshow._cfgshow_status(listed);
    cfgshow._cfgshow_release(listed);
    cfgshow._free(bytesAt);
    cfgshow._free(nameAt);
    between();
    return { listing: listing.joined(), diagnostics, status };
}

/**
 * Each name as the program shows a file's name in the listing and the
 * diagnostics.
 * @param {any} cfgshow
 * @param {string[]} names
 * @returns {string[]}
 */
export function shownNames(cfgshow, names) {
    const utf8 = new TextDecoder();
    return names.map((name) => {
        const bytes = new TextEncoder().encode(name);
        const nameAt = copyIn(cfgshow, bytes);
        const shown = cfgshow._cfgshow_shown_name(nameAt, bytes.length);
        const at = cfgshow._cfgshow_shown_name_text(shown) >>> 0;
        const text = utf8.decode(cfgshow.HEAPU8.subarray(at, at + (cfgshow._cfgshow_shown_name_size(shown) >>> 0)));
        cfgshow._cfgshow_release_name(shown);
        cfgshow._free(nameAt);
        return text;
    });
}

/** @param {unknown} name */
function checkName(name) {
    if (typeof name !== 'string' || name.includes('\0')) {
        throw failure(TypeError, 'the name must be a string without NUL characters');
    }
}

// The getters of the buffers and of the views over them, which tell what a
// value is by what it holds, whatever realm made it (instanceof tells only
// this realm's) and without asking the value itself, which may be a Proxy or
// define its own properties.
/**
 * @param {object} prototype
 * @param {string} name
 * @returns {(this: unknown) => any}
 */
const getter = (prototype, name) => /** @type {any} */ (Object.getOwnPropertyDescriptor(prototype, name)).get;
const typedArray = Object.getPrototypeOf(Uint8Array.prototype);
const typedKeys = typedArray.keys;
// A typed array whose resizable buffer shrank under it reads as 0 bytes at
// offset 0, as an empty one does, but its methods refuse it; a DataView's
// getters refuse it themselves.
const views = [
    { prototype: typedArray, inBounds: (/** @type {unknown} */ view) => got(typedKeys, view) !== undefined },
    { prototype: DataView.prototype, inBounds: () => true },
].map(({ prototype, inBounds }) => ({
    buffer: getter(prototype, 'buffer'),
    offset: getter(prototype, 'byteOffset'),
    length: getter(prototype, 'byteLength'),
    inBounds,
}));
const bufferLengths = [ArrayBuffer, globalThis.SharedArrayBuffer]
    .filter((type) => type !== undefined)
    .map((type) => getter(type.prototype, 'byteLength'));

/**
 * What a getter gives for `value`, or undefined when `value` is not what
 * the getter is of.
 * @param {(this: unknown) => any} get
 * @param {unknown} value
 */
function got(get, value) {
    try {
        return { value: get.call(value) };
    } catch {
        return undefined;
    }
}

/**
 * Whether `buffer` is detached: no view of it can be made then, not even an
 * empty one.
 * @param {unknown} buffer
 */
function detached(buffer) {
    try {
        new Uint8Array(/** @type {ArrayBufferLike} */ (buffer), 0, 0);
        return false;
    } catch {
        return true;
    }
}

/**
 * The bytes of a BufferSource: an ArrayBuffer or SharedArrayBuffer, or a
 * typed array or a DataView over one, of any realm; the package's own
 * TypeError for anything else, for a detached buffer, and for a view that
 * its resizable buffer no longer holds.
 * @param {unknown} source
 * @returns {Uint8Array}
 */
function bytesOf(source) {
    /** @type {[ArrayBufferLike, number, number] | undefined} */
    let range;
    for (const view of views) {
        const buffer = got(view.buffer, source);
        if (buffer !== undefined) {
            if (detached(buffer.value)) {
                throw failure(TypeError, 'the bytes must not be in a detached ArrayBuffer');
            }
            const offset = got(view.offset, source);
            const length = got(view.length, source);
            if (offset === undefined || length === undefined || !view.inBounds(source)) {
                throw failure(TypeError, 'the bytes must not be a view past the end of its resized ArrayBuffer');
            }
            range = [buffer.value, offset.value, length.value];
            break;
        }
    }
    if (range === undefined) {
        for (const length of bufferLengths) {
            const size = got(length, source);
            if (size !== undefined) {
                if (detached(source)) {
                    throw failure(TypeError, 'the bytes must not be in a detached ArrayBuffer');
                }
                range = [/** @type {ArrayBufferLike} */ (source), 0, size.value];
                break;
            }
        }
    }
    if (range === undefined) {
        throw failure(TypeError, 'the bytes must be an ArrayBuffer, a typed array or a DataView');
    }
    return new Uint8Array(...range);
}

// listFile's instance, kept between its calls: making one costs more than a
// file of tens of megabytes takes to list, and memory it has grown and
// touched takes the next file's bytes at the speed of a copy. Each run frees
// all it had, so that the memory stays as large as the largest file listed
// so far and its run needed, which the module's input limit bounds. Runs
// never overlap, being synchronous; one that failed may have left the
// instance's memory or stack as it was when it stopped, and the instance is
// dropped: it is taken out while it runs and put back once the run is done.
/** @type {any} */
let keptCfgshow;
/** @type {Promise<void> | undefined} */
let makingCfgshow;

/**
 * Lists `bytes` in the kept instance.
 * @param {Uint8Array} bytes
 * @param {string} name
 */
function listInKept(bytes, name) {
    const cfgshow = keptCfgshow;
    keptCfgshow = undefined;
    const listed = listHeld(cfgshow, bytes, name, listingGatherer());
    keptCfgshow = cfgshow;
    return listed;
}

/**
 * Lists `held` once there is an instance to keep, made for it if none is
 * being made: an earlier call that was waiting for the same one may have
 * failed in it.
 * @param {Uint8Array} held
 * @param {string} name
 * @returns {Promise<Listed>}
 */
function listWhenMade(held, name) {
    makingCfgshow ??= freshCfgshow()
        .then((cfgshow) => {
            keptCfgshow = cfgshow;
        })
        .finally(() => {
            makingCfgshow = undefined;
        });
    return makingCfgshow.then(() => (keptCfgshow === undefined ? listWhenMade(held, name) : listInKept(held, name)));
}

/**
 * What `cfgshow NAME` writes for a file of these bytes: the listing on
 * standard output, the diagnostics on standard error after the banner, and
 * the exit status. The bytes are copied before it returns, so the caller may
 * change them at once; a wrong argument rejects the promise. Once the kept
 * instance is there, the bytes go straight into its memory and the file is
 * listed in this call; until then, they are copied to wait for it.
 * @param {unknown} source
 * @param {unknown} name
 * @returns {Promise<Listed>}
 */
export function listFile(source, name) {
    try {
        const bytes = bytesOf(source).subarray(0, inputLimit);
        checkName(name);
        const named = /** @type {string} */ (name);
        return keptCfgshow === undefined
            ? listWhenMade(bytes.slice(), named)
            : Promise.resolve(listInKept(bytes, named));
    } catch (error) {
        return Promise.reject(error);
    }
}
