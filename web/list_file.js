// Lists compiled files with the program's WebAssembly module, for the page's
// worker and the npm package. The module comes from the build: emscripten's
// loader, the module's bytes in base64 (cfgshow-module), and the most bytes
// of a file worth handing to the module (cfgshow-input-limit: one past the
// limit tells that the file is beyond it).

import createCfgshowModule, { wasmBase64 } from 'cfgshow-module';
import { inputLimit } from 'cfgshow-input-limit';

export { inputLimit };

// Every file gets an instance of its own, whose memory goes when the file is
// done: WebAssembly memory never shrinks, and a large file would otherwise
// keep it grown for every file after it.
/** @type {Promise<WebAssembly.Module> | undefined} */
let compiledCfgshow;

/** @returns {Promise<any>} */
export async function freshCfgshow() {
    if (compiledCfgshow === undefined) {
        compiledCfgshow = WebAssembly.compile(Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0)));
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
        throw new RangeError(`cfgshow: no memory for ${bytes.length} bytes`);
    }
    cfgshow.HEAPU8.set(bytes, at);
    return at;
}

// Gathers the blocks of a listing into one buffer: first into chunks of
// 16 MiB, which are copied into a buffer of the listing's size at the end.
// Each chunk is dropped once copied, and freed at once where
// ArrayBuffer.prototype.transfer is (the browsers, node 21 and later), so
// that the copy costs the listing's size and a chunk; elsewhere the chunks
// wait for the garbage collector, and the copy may cost up to twice the
// listing.
function listingGatherer() {
    const chunkSize = 2 ** 24;
    /** @type {Uint8Array[]} */
    const chunks = [];
    let size = 0;
    return {
        /** @param {Uint8Array} block */
        take(block) {
            for (let at = 0; at < block.length;) {
                const used = size % chunkSize;
                if (used === 0) {
                    chunks.push(new Uint8Array(chunkSize));
                }
                const count = Math.min(block.length - at, chunkSize - used);
                chunks[chunks.length - 1].set(block.subarray(at, at + count), used);
                at += count;
                size += count;
            }
        },
        joined() {
            const listing = new Uint8Array(size);
            for (let at = 0; chunks.length > 0; at += chunkSize) {
                const chunk = /** @type {Uint8Array} */ (chunks.shift());
                listing.set(chunk.subarray(0, Math.min(chunkSize, size - at)), at);
                /** @type {any} */ (chunk.buffer).transfer?.(0);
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
 * Runs one file through the program's loop in an instance of its own:
 * `held` is as much of the file as the program would take into memory, in
 * a buffer that the caller gives up, as it is let go once its bytes are in
 * the instance's memory, and `name` the name it is listed under. The
 * listing and the diagnostics come in buffers of their own; the module
 * hands the listing out block by block as it writes it (takeListing).
 * @param {any} cfgshow
 * @param {Uint8Array} held
 * @param {string} name
 * @returns {Listed}
 */
export function listHeld(cfgshow, held, name) {
    return listHeldInto(cfgshow, held, name, listingGatherer());
}

/**
 * As listHeld, the listing given to `gatherer` block by block, and what its
 * joined() makes of them given as the listing. `between`, called before
 * each block is given and each read of the file's bytes, may end the run by
 * throwing: the error comes out of this call, and the instance is not to be
 * used again.
 * @template T
 * @param {any} cfgshow
 * @param {Uint8Array} held
 * @param {string} name
 * @param {{ take(block: Uint8Array): void, joined(): T }} listing
 * @param {() => void} [between]
 * @returns {{ listing: T, diagnostics: Uint8Array, status: number }}
 */
export function listHeldInto(cfgshow, held, name, listing, between = () => {}) {
    cfgshow.takeListing = (/** @type {Uint8Array} */ block) => {
        between();
        listing.take(block);
    };
    cfgshow.aboutToRead = between;
    const nameAt = copyIn(cfgshow, new TextEncoder().encode(`${name}\0`));
    const bytesAt = copyIn(cfgshow, held);
    const heldSize = held.length;
    // Freed at once where ArrayBuffer.prototype.transfer is, so that the
    // file is not held twice while it is listed.
    /** @type {any} */ (held.buffer).transfer?.(0);
    const listed = cfgshow._cfgshow_list(bytesAt, heldSize, nameAt);
    // The memory may have grown during the run, which replaces HEAPU8.
    const at = cfgshow._cfgshow_diagnostics(listed) >>> 0;
    const diagnostics = cfgshow.HEAPU8.slice(at, at + (cfgshow._cfgshow_diagnostics_size(listed) >>> 0));
    const status = cfgshow._cfgshow_status(listed);
    cfgshow._cfgshow_release(listed);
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
        throw new TypeError('cfgshow: the name must be a string without NUL characters');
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
const views = [Object.getPrototypeOf(Uint8Array.prototype), DataView.prototype].map((prototype) => ({
    buffer: getter(prototype, 'buffer'),
    offset: getter(prototype, 'byteOffset'),
    length: getter(prototype, 'byteLength'),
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
 * The bytes of a BufferSource: an ArrayBuffer or SharedArrayBuffer, or a
 * typed array or a DataView over one, of any realm; the package's own
 * TypeError for anything else, and for a detached buffer.
 * @param {unknown} source
 * @returns {Uint8Array}
 */
function bytesOf(source) {
    /** @type {[ArrayBufferLike, number, number] | undefined} */
    let range;
    for (const view of views) {
        const buffer = got(view.buffer, source);
        if (buffer !== undefined) {
            range = [buffer.value, view.offset.call(source), view.length.call(source)];
            break;
        }
    }
    if (range === undefined) {
        for (const length of bufferLengths) {
            const size = got(length, source);
            if (size !== undefined) {
                range = [/** @type {ArrayBufferLike} */ (source), 0, size.value];
                break;
            }
        }
    }
    if (range === undefined) {
        throw new TypeError('cfgshow: the bytes must be an ArrayBuffer, a typed array or a DataView');
    }
    try {
        return new Uint8Array(...range);
    } catch {
        // Only a detached buffer fails here.
        throw new TypeError('cfgshow: the bytes must not be in a detached ArrayBuffer');
    }
}

/**
 * What `cfgshow NAME` writes for a file of these bytes: the listing on
 * standard output, the diagnostics on standard error after the banner, and
 * the exit status. The bytes are copied before it returns, so the caller may
 * change them at once; a wrong argument rejects the promise.
 * @param {unknown} source
 * @param {unknown} name
 * @returns {Promise<Listed>}
 */
export function listFile(source, name) {
    try {
        const bytes = bytesOf(source);
        checkName(name);
        const held = bytes.slice(0, inputLimit);
        return freshCfgshow().then((cfgshow) => listHeld(cfgshow, held, /** @type {string} */ (name)));
    } catch (error) {
        return Promise.reject(error);
    }
}
