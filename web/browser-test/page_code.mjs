// The page's own code, for a case that runs a piece of it inside an engine
// (to check the engine against node) or asks it what the page shows: each
// name is given in node, and as a script that sets it on the page's window.
// The files of web/ are ES modules, bundled here as the page's build
// bundles them, or classic scripts that define the names, in order.

import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { build } from 'esbuild';

import { sourceDir } from './common.mjs';

// `files` may name a file that the code does not have (yet, or any more):
// it is passed over.
export async function pageCode(wanted, names) {
    const web = join(sourceDir, 'web');
    const files = wanted.filter((file) => existsSync(join(web, file)));
    const sources = files.map((file) => readFileSync(join(web, file), 'utf8'));
    if (sources.some((source) => /^export\b/m.test(source))) {
        const bundled = await build({
            stdin: { contents: files.map((file) => `export * from './${file}';`).join('\n'), resolveDir: web },
            bundle: true, format: 'iife', globalName: 'cfgshowCode', write: false, logLevel: 'silent',
        });
        const modules = await Promise.all(files.map((file) => import(pathToFileURL(join(web, file)).href)));
        const merged = Object.assign({}, ...modules);
        return {
            inNode: Object.fromEntries(names.map((name) => [name, merged[name]])),
            script: `${bundled.outputFiles[0].text}\nObject.assign(window, cfgshowCode);`,
        };
    }
    const defined = `${sources.join('\n')}\nreturn { ${names.join(', ')} };`;
    return {
        inNode: new Function(defined)(),
        script: `Object.assign(window, (() => { ${defined} })());`,
    };
}
