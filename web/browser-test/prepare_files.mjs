// Writes the dense files that the browser cases list into a folder, each
// only when it is not there yet (the largest takes seconds):
//
//   node prepare_files.mjs EXAMPLE FOLDER

import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { denseFile, entriesWithin } from './dense_file.mjs';

const [examplePath, folder] = process.argv.slice(2);
const example = readFileSync(examplePath);
mkdirSync(folder, { recursive: true });
for (const [name, entries] of [['dense-64.sys', 64], ['dense-256.sys', 256],
    ['dense-64mib.sys', entriesWithin(64 * 2 ** 20)]]) {
    const path = join(folder, name);
    if (!existsSync(path)) {
        // Whole or not at all, should this be stopped.
        writeFileSync(`${path}.new`, denseFile(example, entries));
        renameSync(`${path}.new`, path);
    }
}
