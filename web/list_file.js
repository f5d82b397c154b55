// Lists compiled files with the program's WebAssembly module, for the page
// and the npm package. The assembler (assemble.mjs) puts it after
// emscripten's loader, which defines createCfgshowModule, after cfgshowWasm,
// the module's bytes in base64, and after cfgshowInputLimit, the most bytes
// of a file worth handing to the module (one past the limit tells that the
// file is beyond it); the package exports listFile.

// Every file gets an instance of its own, whose memory goes when the file is
// done: WebAssembly memory never shrinks, and a large file would otherwise
// keep it grown for every file after it.
let compiledCfgshow;

async function freshCfgshow() {
    if (compiledCfgshow === undefined) {
        compiledCfgshow = WebAssembly.compile(Uint8Array.from(atob(cfgshowWasm), (c) => c.charCodeAt(0)));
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

// Runs one file through the program's loop in an instance of its own:
// `held` is as much of the file as the program would take into memory,
// `name` the name it is listed under. The listing and the diagnostics come
// in buffers of their own.
function listHeld(cfgshow, held, name) {
    const nameAt = copyIn(cfgshow, new TextEncoder().encode(`${name}\0`));
    const bytesAt = copyIn(cfgshow, held);
    const listed = cfgshow._cfgshow_list(bytesAt, held.length, nameAt);
    // The memory may have grown during the run, which replaces HEAPU8.
    const copyOut = (at, size) => cfgshow.HEAPU8.slice(at >>> 0, (at >>> 0) + (size >>> 0));
    const result = {
        listing: copyOut(cfgshow._cfgshow_listing(listed), cfgshow._cfgshow_listing_size(listed)),
        diagnostics: copyOut(cfgshow._cfgshow_diagnostics(listed), cfgshow._cfgshow_diagnostics_size(listed)),
        status: cfgshow._cfgshow_status(listed),
    };
    cfgshow._cfgshow_release(listed);
    return result;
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
function listFile(bytes, name) {
    try {
        if (!(bytes instanceof Uint8Array)) {
            throw new TypeError('cfgshow: the bytes must be a Uint8Array');
        }
        checkName(name);
        let held;
        try {
            held = new Uint8Array(Math.min(bytes.length, cfgshowInputLimit));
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
