// ESLint's recommended rules, and besides them: === only, no var, const
// where nothing is assigned again, no shadowed names, and no globals of the
// environment where another file's would be meant (each file states where
// it runs).

import js from '@eslint/js';
import globals from 'globals';

import { pageOnlyModules } from './page_only_modules.mjs';

export default [
    { ignores: ['**/node_modules/'] },
    js.configs.recommended,
    {
        languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: {} },
        rules: {
            'eqeqeq': 'error',
            'no-var': 'error',
            'prefer-const': 'error',
            'no-shadow': 'error',
            'no-implicit-globals': 'error',
        },
    },
    // The page's modules, the worker's, and those that both and node run.
    {
        files: pageOnlyModules,
        languageOptions: { globals: globals.browser },
    },
    { files: ['list_worker.js'], languageOptions: { globals: globals.worker } },
    {
        files: ['list_file.js', 'listing_index.js', 'lister_failures.js', 'npm/index.js'],
        languageOptions: { globals: globals['shared-node-browser'] },
    },
    // The listing's model, which node's tests run too, reads Blobs and yields
    // by messages, as both have them.
    {
        files: ['listing_model.js'],
        languageOptions: {
            globals: { ...globals['shared-node-browser'], Blob: 'readonly', MessageChannel: 'readonly' },
        },
    },
    { files: ['assemble.mjs', 'eslint.config.js', 'tests/**', 'bench/**'], languageOptions: { globals: globals.node } },
    // The browser cases run in node and hand functions to the page, which
    // run there.
    { files: ['browser-test/**'], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
    // Read by emscripten, which gives it these.
    {
        files: ['module_library.js'],
        languageOptions: {
            sourceType: 'script',
            globals: { mergeInto: 'readonly', LibraryManager: 'readonly', Module: 'readonly', HEAPU8: 'readonly' },
        },
    },
];
