// Writes the files at the format's extremes (dense_file.mjs) that the
// browser cases list into a folder, each only when it is not there yet (the
// largest take seconds); INPUT_LIMIT is the build's module of the most bytes
// of a file that the lister takes (input_limit.js), which the largest fills:
//
//   node prepare_files.mjs EXAMPLE FOLDER INPUT_LIMIT

import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { denseFile, entriesWithin, longSendFile } from './dense_file.mjs';

const [examplePath, folder, inputLimitModule] = process.argv.slice(2);
const example = readFileSync(examplePath);
// One past the limit, which tells that a file is beyond it.
const { inputLimit } = await import(pathToFileURL(resolve(inputLimitModule)).href);
mkdirSync(folder, { recursive: true });
for (const [name, make] of [['dense-64.sys', () => denseFile(example, 64)],
    ['dense-256.sys', () => denseFile(example, 256)],
    ['dense-64mib.sys', () => denseFile(example, entriesWithin(inputLimit - 1))],
    ['long-sends.sys', () => longSendFile(example, 47)]]) {
    const path = join(folder, name);
    if (!existsSync(path)) {
        // Whole or not at all, should this be stopped.
        writeFileSync(`${path}.new`, make());
        renameSync(`${path}.new`, path);
    }
}
