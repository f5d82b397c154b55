/** What `cfgshow NAME` writes for one file, and how it ends. */
export interface Listed {
    /**
     * The bytes the program writes on standard output: the listing; where the
     * engine has resizable ArrayBuffers, a view of one of its own.
     */
    listing: Uint8Array;
    /** The bytes it writes on standard error after its banner: one line for each failure. */
    diagnostics: Uint8Array;
    /** Its exit status: 0 when the file was listed whole, 1 otherwise. */
    status: number;
}

/**
 * The bytes of a file as `listFile` takes them, as `TextDecoder` does: an
 * ArrayBuffer or SharedArrayBuffer, or a typed array or DataView over one
 * (a node Buffer among them), made in this realm or in another (a `vm`
 * context, a frame, a worker's message).
 */
export type Bytes = ArrayBuffer | SharedArrayBuffer | ArrayBufferView;

/**
 * Lists the bytes of a compiled control file as `cfgshow` lists a file named
 * `name`, which the listing and the diagnostics show upper-cased. The bytes
 * are held in memory, as the program holds input that cannot seek: beyond
 * 64 MiB, the file gets the program's diagnostic instead of a listing.
 * They are copied before the call returns, so the caller may change them at
 * once. Anything else as the bytes (a revoked Proxy included), bytes in a
 * detached buffer or a view that its shrunk resizable buffer no longer holds,
 * and a name that is not a string or holds a NUL character, reject the
 * promise with the package's own TypeError, whose message starts with
 * `cfgshow: `. An engine without WebAssembly's SIMD rejects it with an Error
 * that says so.
 */
export function listFile(bytes: Bytes, name: string): Promise<Listed>;
