// The modules that the build makes and assemble.mjs hands to esbuild by
// these names.

declare module 'cfgshow-module' {
    /** emscripten's loader, given its options (instantiateWasm above all). */
    const createCfgshowModule: (options: object) => Promise<any>;
    export default createCfgshowModule;
    /** The WebAssembly module's bytes, in base64. */
    export const wasmBase64: string;
}

declare module 'cfgshow-input-limit' {
    /** The most bytes of a file worth handing to the module: one past the limit tells that it is beyond it. */
    export const inputLimit: number;
}

declare module 'cfgshow-lister-script' {
    /** The worker's script, list_worker.js bundled. */
    const script: string;
    export default script;
}

declare module 'cfgshow-search-script' {
    /** The search worker's script, search_worker.js bundled. */
    const script: string;
    export default script;
}
