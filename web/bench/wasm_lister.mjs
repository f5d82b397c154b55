// Times the WebAssembly lister under node, for bench/run: the module's own
// listing of a file whose bytes are already in its memory, the listing handed
// to a sink that drops it, and the npm package's whole listFile call, bytes
// in and listing out. Prints the median seconds of each, the seconds of the
// package's first call, which makes the instance that the calls after it
// keep, and the listing's size in bytes, on one line:
//
//   node web/bench/wasm_lister.mjs WEB_BUILD_DIR RUNS FILE
//
// WEB_BUILD_DIR is a build of the web preset (its web/ folder holds the
// module and the package); the file is listed under the name as given.

import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [buildDir, runsText, file] = process.argv.slice(2);
if (file === undefined) {
    throw new Error('usage: node web/bench/wasm_lister.mjs WEB_BUILD_DIR RUNS FILE');
}
const runs = Number(runsText);
const web = join(resolve(buildDir), 'web');
const { default: createCfgshowModule, wasmBase64 } = await import(
    pathToFileURL(join(web, 'bundle', 'cfgshow_module.js')).href
);
const { listFile } = await import(pathToFileURL(join(web, 'package', 'index.js')).href);
const bytes = readFileSync(file);

/** @param {number[]} seconds */
const median = (seconds) => seconds.sort((a, b) => a - b)[Math.floor(seconds.length / 2)];

/**
 * The median seconds of `runs` calls of `once`, after one that is not
 * counted in it, and the seconds of that one.
 * @param {() => Promise<void> | void} once
 */
async function timed(once) {
    const firstStart = process.hrtime.bigint();
    await once();
    const first = Number(process.hrtime.bigint() - firstStart) / 1e9;
    const seconds = [];
    for (let run = 0; run < runs; run += 1) {
        const start = process.hrtime.bigint();
        await once();
        seconds.push(Number(process.hrtime.bigint() - start) / 1e9);
    }
    return { median: median(seconds), first };
}

// One instance, the file copied into its memory once; each run lists it from
// there, as the page's worker does once the bytes are in.
const compiled = await WebAssembly.compile(Buffer.from(wasmBase64, 'base64'));
const cfgshow = await createCfgshowModule({
    /**
     * @param {WebAssembly.Imports} imports
     * @param {(instance: WebAssembly.Instance) => void} receive
     */
    instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then(receive);
        return {};
    },
});

let listed = 0;
cfgshow.takeListing = (/** @type {Uint8Array} */ block) => {
    listed += block.length;
};
const held = bytes.subarray(0, cfgshow._cfgshow_input_size_limit());
const nameBytes = new TextEncoder().encode(`${file}\0`);
const nameAt = cfgshow._malloc(nameBytes.length);
const bytesAt = cfgshow._malloc(held.length);
cfgshow.HEAPU8.set(nameBytes, nameAt);
cfgshow.HEAPU8.set(held, bytesAt);
const { median: moduleSeconds } = await timed(() => {
    listed = 0;
    cfgshow._cfgshow_release(cfgshow._cfgshow_list(bytesAt, held.length, nameAt));
});

let packageSize = 0;
const { median: packageSeconds, first: packageFirst } = await timed(async () => {
    packageSize = (await listFile(bytes, file)).listing.length;
});
if (packageSize !== listed) {
    throw new Error(`wasm_lister.mjs: the package listed ${packageSize} bytes, the module ${listed}`);
}
console.log(moduleSeconds, packageSeconds, packageFirst, listed);
