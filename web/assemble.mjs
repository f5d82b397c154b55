// Bundles the page, its workers' scripts and the npm package's module from
// the modules in this folder and the module that the build made, with
// esbuild.
//
//   node assemble.mjs ESBUILD LOADER WASM VERSION WORK_DIR PAGE PACKAGE_DIR
//
// LOADER and WASM are emscripten's loader and the module's bytes; WORK_DIR
// receives the modules made of them, the workers' scripts (lister.js.txt,
// searcher.js.txt) and assemble.d, the sources read, for the build to know
// when to run this again; PAGE is the page to write, PACKAGE_DIR the npm
// package's folder, which receives index.js. The page and the package carry the module inside
// them, in base64, so that nothing is fetched.

import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

import { pageOnlyModules } from './page_only_modules.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = (/** @type {string} */ name) => readFileSync(join(here, name), 'utf8');

const [esbuild, loader, wasm, version, workDir, pagePath, packageDir] = process.argv
    .slice(2)
    .map((argument, index) => (index === 3 ? argument : resolve(argument)));
if (packageDir === undefined) {
    throw new Error('usage: node assemble.mjs ESBUILD LOADER WASM VERSION WORK_DIR PAGE PACKAGE_DIR');
}
mkdirSync(workDir, { recursive: true });
mkdirSync(packageDir, { recursive: true });

// The most bytes of a file that the module takes, asked of the module
// itself: the page reads no more of a file than this.
const loaderText = readFileSync(loader, 'utf8');
const wasmBytes = readFileSync(wasm);
const createModule = vm.runInThisContext(`${loaderText}\ncreateCfgshowModule;`);
const inputLimit = await new Promise((resolved, reject) => {
    createModule({
        /**
         * @param {WebAssembly.Imports} imports
         * @param {(instance: WebAssembly.Instance) => void} receive
         */
        instantiateWasm(imports, receive) {
            WebAssembly.instantiate(wasmBytes, imports).then(({ instance }) => receive(instance), reject);
            return {};
        },
    }).then((/** @type {any} */ module) => resolved(module._cfgshow_input_size_limit()), reject);
});

// emscripten's loader is a classic script that defines createCfgshowModule
// (Debian's emscripten cannot write it as an ES module): made one here, with
// the module's bytes beside it. The limit is a module of its own, so that
// the page takes it without the loader.
const generated = {
    'cfgshow-module': join(workDir, 'cfgshow_module.js'),
    'cfgshow-input-limit': join(workDir, 'input_limit.js'),
    'cfgshow-lister-script': join(workDir, 'lister.js.txt'),
    'cfgshow-search-script': join(workDir, 'searcher.js.txt'),
};
// Its closing lines hand createCfgshowModule to CommonJS or AMD, neither of
// which is there.
const umd = loaderText.indexOf("\nif (typeof exports === 'object' && typeof module === 'object')");
writeFileSync(
    generated['cfgshow-module'],
    `${umd < 0 ? loaderText : loaderText.slice(0, umd)}\nexport default createCfgshowModule;\n` +
        `export const wasmBase64 = '${wasmBytes.toString('base64')}';\n`,
);
writeFileSync(generated['cfgshow-input-limit'], `export const inputLimit = ${inputLimit};\n`);
// tsconfig.json is the type check's: the bundles take none of it.
const noTsconfig = join(workDir, 'tsconfig.json');
writeFileSync(noTsconfig, '{}\n');

/**
 * Bundles `entry` into `output`; gives the sources it took, from esbuild's
 * metafile, as absolute paths.
 * @param {string} entry
 * @param {string} output
 * @param {string[]} options
 * @returns {string[]}
 */
function bundle(entry, output, options) {
    const metafile = join(workDir, `${basename(output)}.meta.json`);
    const run = spawnSync(
        esbuild,
        [
            join(here, entry),
            '--bundle',
            '--target=es2022',
            '--charset=utf8',
            '--legal-comments=none',
            // Without the blanks, the bundle keeps no comments either, which
            // would name where the build was made.
            '--minify-whitespace',
            '--log-level=warning',
            '--loader:.txt=text',
            ...Object.entries(generated).map(([name, path]) => `--alias:${name}=${path}`),
            `--tsconfig=${noTsconfig}`,
            `--metafile=${metafile}`,
            `--outfile=${output}`,
            ...options,
        ],
        { cwd: workDir, stdio: ['ignore', 'inherit', 'inherit'] },
    );
    if (run.status !== 0) {
        throw new Error(`assemble.mjs: esbuild failed on ${entry}: ${run.error ?? `status ${run.status}`}`);
    }
    const taken = JSON.parse(readFileSync(metafile, 'utf8')).outputs[relative(workDir, output)].inputs;
    return Object.keys(taken).map((path) => resolve(workDir, path));
}

/**
 * Stops the build when a bundle holds a source it must not.
 * @param {string} what
 * @param {string[]} taken
 * @param {string[]} refused
 */
function refuse(what, taken, refused) {
    for (const path of taken) {
        if (refused.includes(path)) {
            throw new Error(`assemble.mjs: ${what} would hold ${path}`);
        }
    }
}

// Both scripts of the page are classic scripts, whose first statement makes
// them strict: a worker made from a blob and a script inline in a page
// opened from disk load in every browser so.
const strict = ['--format=iife', '--banner:js="use strict";'];
const lister = join(workDir, 'lister.js.txt');
const listerSources = bundle('list_worker.js', lister, strict);
const searcherSources = bundle('search_worker.js', join(workDir, 'searcher.js.txt'), strict);
const pageSources = bundle('page.js', join(workDir, 'page.js'), strict);
const packageSources = bundle('npm/index.js', join(packageDir, 'index.js'), ['--format=esm', '--platform=neutral']);

// The lister's worker lists and indexes, and nothing else: neither the
// page's code nor the code pages' tables; the search worker searches, with
// neither the page's code nor the lister. The page holds the workers'
// scripts, but neither the loader nor the module's bytes beside them.
const pageOnly = pageOnlyModules.map((name) => join(here, name));
refuse("the lister's script", listerSources, [
    ...pageOnly,
    join(here, 'code_pages.js'),
    join(here, 'listing_search.js'),
]);
refuse("the search worker's script", searcherSources, [
    ...pageOnly,
    generated['cfgshow-module'],
    join(here, 'list_file.js'),
]);
refuse('the page', pageSources, [generated['cfgshow-module'], join(here, 'list_file.js')]);

// The inline script and style are allowed by their hashes, the workers the
// page makes of the lister's and the search's scripts from blobs, and
// reading blob: URLs (the lister's worker reads one of its own as it lists,
// where chromium can end it: list_worker.js), and nothing else is: no connection beyond the browser,
// no other script, no image, font or frame.
const cspHash = (/** @type {string} */ text) =>
    `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const script = readFileSync(join(workDir, 'page.js'), 'utf8');
const style = source('page.css');
if (/<\/(script|style)|<!--/i.test(script + style)) {
    throw new Error('assemble.mjs: the script or the style would end its element early');
}
const policy = [
    "default-src 'none'",
    `script-src ${cspHash(script)} 'wasm-unsafe-eval'`,
    `style-src ${cspHash(style)}`,
    'worker-src blob:',
    'connect-src blob:',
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
writeFileSync(pagePath, page);

// What the outputs were made of, for the build: every source bundled, and
// the page's own files.
const made = [pagePath, join(packageDir, 'index.js')];
const read = new Set([
    ...[...listerSources, ...searcherSources, ...pageSources, ...packageSources].filter(
        (path) => !Object.values(generated).includes(path),
    ),
    ...['assemble.mjs', 'page_only_modules.mjs', 'page.html', 'page.css', 'package.json'].map((name) =>
        join(here, name),
    ),
]);
const escaped = (/** @type {string} */ path) => path.replace(/([ #$\\])/g, '\\$1');
writeFileSync(
    join(workDir, 'assemble.d'),
    `${made.map(escaped).join(' ')}: ${[...read].map(escaped).join(' \\\n  ')}\n`,
);
