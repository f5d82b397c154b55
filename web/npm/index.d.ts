/** What `cfgshow NAME` writes for one file, and how it ends. */
export interface Listed {
    /** The bytes the program writes on standard output: the listing. */
    listing: Uint8Array;
    /** The bytes it writes on standard error after its banner: one line for each failure. */
    diagnostics: Uint8Array;
    /** Its exit status: 0 when the file was listed whole, 1 otherwise. */
    status: number;
}

/**
 * Lists the bytes of a compiled control file as `cfgshow` lists a file named
 * `name`, which the listing and the diagnostics show upper-cased. The bytes
 * are held in memory, as the program holds input that cannot seek: beyond
 * 64 MiB, the file gets the program's diagnostic instead of a listing.
 * They are copied before the call returns, so the caller may change them at
 * once. Bytes that are not a Uint8Array or are detached, and a name that is
 * not a string or holds a NUL character, reject the promise with a TypeError.
 */
export function listFile(bytes: Uint8Array, name: string): Promise<Listed>;
