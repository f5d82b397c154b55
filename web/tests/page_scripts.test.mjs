// The scripts of the page as built: the page's one inline script and the
// workers' scripts it carries run in strict mode, the lister's holds
// neither the page's code nor the code pages' tables, the search worker's
// neither the page's code nor the lister, and the policy allows exactly the
// inline script and style by their hashes.
//
//   CFGSHOW_PAGE=build/web/cfgshow.html CFGSHOW_LISTER=build/web/web/bundle/lister.js.txt \
//       CFGSHOW_SEARCHER=build/web/web/bundle/searcher.js.txt node --test web/tests/page_scripts.test.mjs

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const page = readFileSync(process.env.CFGSHOW_PAGE ?? '', 'utf8');
const lister = readFileSync(process.env.CFGSHOW_LISTER ?? '', 'utf8');
const searcher = readFileSync(process.env.CFGSHOW_SEARCHER ?? '', 'utf8');
const inline = (/** @type {string} */ tag) => {
    const found = [...page.matchAll(new RegExp(`<${tag}>([^]*?)</${tag}>`, 'g'))];
    assert.equal(found.length, 1, `one ${tag} element`);
    return found[0][1];
};
const script = inline('script');

// A function declared at the end of a script is there before the script's
// first statement runs, under the same directives: called without a
// receiver, it sees `this` undefined only in strict code. The script runs
// without a browser, so the page's script stops at its first use of one.
function thisInAFunctionOf(/** @type {string} */ text) {
    const context = vm.createContext({ self: {}, TextDecoder, TextEncoder });
    try {
        vm.runInContext(`${text}\nfunction cfgshowProbe() { return this; }`, context);
    } catch (error) {
        assert.equal(/** @type {Error} */ (error).name, 'ReferenceError', String(error));
    }
    return vm.runInContext('cfgshowProbe()', context);
}

test('the page and the workers run in strict mode', () => {
    assert.equal(thisInAFunctionOf(script), undefined, 'the page');
    assert.equal(thisInAFunctionOf(lister), undefined, "the lister's script");
    assert.equal(thisInAFunctionOf(searcher), undefined, "the search worker's script");
    // The probe itself tells sloppy code apart.
    assert.notEqual(thisInAFunctionOf(''), undefined);
});

test("the page carries the worker's script; the worker holds the lister alone", () => {
    const wasm = lister.match(/AGFzbQ[A-Za-z0-9+/]{1000}/)?.[0];
    assert.ok(wasm !== undefined && script.includes(wasm), "the worker's script and the module are in the page");
    for (const pageOnly of ['createListingView', 'ÇüéâäàåçêëèïîìÄÅ', 'savedName', 'codePageSelect']) {
        assert.ok(!lister.includes(pageOnly), `the worker's script holds ${pageOnly}`);
    }
    assert.ok(lister.includes('blobGatherer') && lister.includes('listHeld'));
});

test("the page carries the search worker's script, which holds the search alone", () => {
    // Its code of its own, where a string of it writes it as it is.
    const own = searcher.split(/["'`\\\n$]/).filter((part) => part.includes('readsAsked'));
    assert.ok(
        own.length > 0 && own.every((part) => script.includes(part)),
        "the search worker's script is in the page",
    );
    for (const other of ['createListingView', 'savedName', 'codePageSelect', 'AGFzbQ', 'listHeld']) {
        assert.ok(!searcher.includes(other), `the search worker's script holds ${other}`);
    }
    assert.ok(searcher.includes('ÇüéâäàåçêëèïîìÄÅ') && searcher.includes('skipBefore'));
});

test('the policy allows the inline script and style by their hashes, a blob worker and reading blobs', () => {
    const policy = page.match(/http-equiv="Content-Security-Policy" content="([^"]*)"/)?.[1] ?? '';
    const hash = (/** @type {string} */ text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;
    const directives = Object.fromEntries(policy.split('; ').map((directive) => [directive.split(' ')[0], directive]));
    assert.equal(directives['default-src'], "default-src 'none'");
    assert.equal(directives['script-src'], `script-src ${hash(script)} 'wasm-unsafe-eval'`);
    assert.equal(directives['style-src'], `style-src ${hash(inline('style'))}`);
    assert.equal(directives['worker-src'], 'worker-src blob:');
    assert.equal(directives['connect-src'], 'connect-src blob:');
});
