// The npm package's module: listFile, and nothing else of the lister.

export { listFile } from '../list_file.js';
