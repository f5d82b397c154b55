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
let compiledCfgshow;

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

function copyIn(cfgshow, bytes) {
    const at = cfgshow._malloc(Math.max(bytes.length, 1));
    if (at === 0) {
        throw new RangeError(`cfgshow: no memory for ${bytes.length} bytes`);
    }
    cfgshow.HEAPU8.set(bytes, at);
    return at;
}

// Gathers the blocks of a listing into one buffer: first into chunks of
// 16 MiB, which are copied into a buffer of the listing's size at the end,
// each let go as soon as it is copied (where ArrayBuffer.transfer frees it
// at once, and not at the next garbage collection). The copy so costs the
// listing's size and a chunk, not twice the listing.
function listingGatherer() {
    const chunkSize = 2 ** 24;
    const chunks = [];
    let size = 0;
    return {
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
            for (const [index, chunk] of chunks.splice(0).entries()) {
                const at = index * chunkSize;
                listing.set(chunk.subarray(0, Math.min(chunkSize, size - at)), at);
                chunk.buffer.transfer?.(0);
            }
            return listing;
        },
    };
}

// Runs one file through the program's loop in an instance of its own:
// `held` is as much of the file as the program would take into memory,
// `name` the name it is listed under. The listing and the diagnostics come
// in buffers of their own; the module hands the listing out block by block
// as it writes it (takeListing).
export function listHeld(cfgshow, held, name) {
    const listing = listingGatherer();
    cfgshow.takeListing = listing.take;
    const nameAt = copyIn(cfgshow, new TextEncoder().encode(`${name}\0`));
    const bytesAt = copyIn(cfgshow, held);
    const listed = cfgshow._cfgshow_list(bytesAt, held.length, nameAt);
    // The memory may have grown during the run, which replaces HEAPU8.
    const at = cfgshow._cfgshow_diagnostics(listed) >>> 0;
    const diagnostics = cfgshow.HEAPU8.slice(at, at + (cfgshow._cfgshow_diagnostics_size(listed) >>> 0));
    const status = cfgshow._cfgshow_status(listed);
    cfgshow._cfgshow_release(listed);
    return { listing: listing.joined(), diagnostics, status };
}

function checkName(name) {
    if (typeof name !== 'string' || name.includes('\0')) {
        throw new TypeError('cfgshow: the name must be a string without NUL characters');
    }
}

// What `cfgshow NAME` writes for a file of these bytes: the listing on
// standard output, the diagnostics on standard error after the banner, and
// the exit status. The bytes are copied before it returns, so the caller may
// change them at once; a wrong argument rejects the promise.
export function listFile(bytes, name) {
    try {
        if (!(bytes instanceof Uint8Array)) {
            throw new TypeError('cfgshow: the bytes must be a Uint8Array');
        }
        checkName(name);
        let held;
        try {
            held = new Uint8Array(Math.min(bytes.length, inputLimit));
            held.set(bytes.subarray(0, held.length));
        } catch {
            // Only a detached buffer fails here.
            throw new TypeError('cfgshow: the bytes must not be in a detached ArrayBuffer');
        }
        return freshCfgshow().then((cfgshow) => listHeld(cfgshow, held, name));
    } catch (error) {
        return Promise.reject(error);
    }
}
