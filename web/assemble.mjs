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

const here = dirname(fileURLToPath(import.meta.url));
const source = (name) => readFileSync(join(here, name), 'utf8');

const [mode, loader, wasm, ...rest] = process.argv.slice(2);

// The loader, the module and the code that lists a file with it.
const lister = [
    readFileSync(loader, 'utf8'),
    `const cfgshowWasm = '${readFileSync(wasm).toString('base64')}';`,
    source('list_file.js'),
].join('\n');

// The inline script and style are allowed by their hashes, and nothing else
// is: no connection, no other script, no image, font or frame.
const cspHash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

if (mode === 'page') {
    const [version, output] = rest;
    const script = [lister, source('code_pages.js'), source('listing_view.js'), source('page.js')].join('\n');
    const style = source('page.css');
    if (/<\/(script|style)/i.test(script + style)) {
        throw new Error('assemble.mjs: the script or the style would end its element early');
    }
    const policy = [
        "default-src 'none'",
        `script-src ${cspHash(script)} 'wasm-unsafe-eval'`,
        `style-src ${cspHash(style)}`,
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
