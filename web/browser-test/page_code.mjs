// The page's own code, for a case that runs a piece of it inside an engine
// (to check the engine against node) or asks it what the page shows: the
// exports of the modules of web/ named, in node, and as a script that sets
// them on the page's window, bundled by the esbuild that bundles the page
// (CFGSHOW_ESBUILD).

import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { esbuild, sourceDir } from './common.mjs';

/**
 * @param {string[]} files the modules, as named in web/
 * @returns {Promise<{ inNode: Record<string, any>, script: string }>}
 */
export async function pageCode(files) {
    const web = join(sourceDir, 'web');
    const bundled = spawnSync(
        esbuild,
        ['--bundle', '--format=iife', '--global-name=cfgshowCode', '--log-level=warning'],
        {
            cwd: web,
            encoding: 'utf8',
            input: files.map((file) => `export * from './${file}';`).join('\n'),
        },
    );
    if (bundled.status !== 0) {
        throw new Error(`esbuild did not bundle ${files.join(', ')}: ${bundled.error ?? bundled.stderr}`);
    }
    const modules = await Promise.all(files.map((file) => import(pathToFileURL(join(web, file)).href)));
    return {
        inNode: Object.assign({}, ...modules),
        script: `${bundled.stdout}\nObject.assign(window, cfgshowCode);`,
    };
}
