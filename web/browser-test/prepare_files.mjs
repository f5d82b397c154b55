// Writes the files at the format's extremes (dense_file.mjs) that the
// browser cases list into a folder, each only when it is not there yet (the
// largest take seconds):
//
//   node prepare_files.mjs EXAMPLE FOLDER

import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { denseFile, entriesWithin, longSendFile } from './dense_file.mjs';

const [examplePath, folder] = process.argv.slice(2);
const example = readFileSync(examplePath);
mkdirSync(folder, { recursive: true });
for (const [name, make] of [['dense-64.sys', () => denseFile(example, 64)],
    ['dense-256.sys', () => denseFile(example, 256)],
    ['dense-64mib.sys', () => denseFile(example, entriesWithin(64 * 2 ** 20))],
    ['long-sends.sys', () => longSendFile(example, 47)]]) {
    const path = join(folder, name);
    if (!existsSync(path)) {
        // Whole or not at all, should this be stopped.
        writeFileSync(`${path}.new`, make());
        renameSync(`${path}.new`, path);
    }
}
