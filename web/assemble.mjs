// Assembles the page and the npm package from emscripten's loader, the
// module's bytes and the sources in this folder.
//
//   node assemble.mjs page LOADER WASM VERSION OUTPUT.html
//   node assemble.mjs package LOADER WASM OUTPUT-FOLDER
//
// Both carry the module inside them, in base64, so that nothing is fetched.

import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const here = dirname(fileURLToPath(import.meta.url));
const source = (name) => readFileSync(join(here, name), 'utf8');

const [mode, loader, wasm, ...rest] = process.argv.slice(2);

// The most bytes of a file that the module takes, asked of the module
// itself: the lister copies them before it waits for an instance.
const loaderText = readFileSync(loader, 'utf8');
const wasmBytes = readFileSync(wasm);
const createModule = vm.runInThisContext(`${loaderText}\ncreateCfgshowModule;`);
const inputLimit = await new Promise((resolve, reject) => {
    createModule({
        instantiateWasm(imports, receive) {
            WebAssembly.instantiate(wasmBytes, imports).then(({ instance }) => receive(instance), reject);
            return {};
        },
    }).then((module) => resolve(module._cfgshow_input_size_limit()), reject);
});

// The loader, the module and the code that lists a file with it.
const lister = [
    loaderText,
    `const cfgshowWasm = '${wasmBytes.toString('base64')}';`,
    `const cfgshowInputLimit = ${inputLimit};`,
    source('list_file.js'),
].join('\n');

// The inline script and style are allowed by their hashes, and the worker
// the page makes of that script from a blob, and nothing else is: no
// connection, no other script, no image, font or frame.
const cspHash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

if (mode === 'page') {
    const [version, output] = rest;
    // The page runs this script twice: in the page, and in the worker that
    // it makes of the same text to list the files (list_worker.js).
    const pageSources = ['code_pages.js', 'listing_view.js', 'download_name.js', 'list_worker.js', 'page.js'];
    const script = [lister, ...pageSources.map(source)].join('\n');
    const style = source('page.css');
    if (/<\/(script|style)/i.test(script + style)) {
        throw new Error('assemble.mjs: the script or the style would end its element early');
    }
    const policy = [
        "default-src 'none'",
        `script-src ${cspHash(script)} 'wasm-unsafe-eval'`,
        `style-src ${cspHash(style)}`,
        'worker-src blob:',
        "base-uri 'none'",
        "form-action 'none'",
    ].join('; ');
    // A function as the replacement keeps a $ in the texts from being read as
    // a pattern.
    const page = source('page.html')
        .replace('@POLICY@', () => policy)
        .replace(/@VERSION@/g, () => version)
        .replace('@STYLE@', () => style)
        .replace('@SCRIPT@', () => script);
    writeFileSync(output, page);
} else if (mode === 'package') {
    const [folder] = rest;
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'index.js'), `${lister}\nexport { listFile };\n`);
} else {
    throw new Error(`assemble.mjs: unknown mode ${mode}`);
}
