// Writes dense compiled files: every table empty but Forward, whose entries
// each hold the most addresses an entry can count, 32,767, every address a
// single newline. Such a file gives the most lines of listing per byte.
//
//   denseFile(example, entries) -> Uint8Array
//
// `example` is the bytes of a compiled file whose header is copied (the
// example's); `entries` the number of Forward entries.

const headerSize = 1834;
const directoryOffset = headerSize - 11 * 6;
const forwardSlot = 4;
const fileSizeOffset = 84;
const forwardRecordSize = 38;
const addressCountOffset = 36;
const addressesPerEntry = 32767;
const entrySize = forwardRecordSize + addressesPerEntry;

// The largest number of entries that fits in `bytes` bytes.
export const entriesWithin = (bytes) => Math.floor((bytes - headerSize) / entrySize);

export function denseFile(example, entries) {
    const size = headerSize + entries * entrySize;
    const file = new Uint8Array(size);
    file.set(example.subarray(0, headerSize));
    const view = new DataView(file.buffer);
    view.setInt32(fileSizeOffset, size, true);
    for (let slot = 0; slot < 11; slot += 1) {
        view.setInt16(directoryOffset + slot * 6, 0, true);
        view.setInt32(directoryOffset + slot * 6 + 2, 0, true);
    }
    view.setInt16(directoryOffset + forwardSlot * 6, entries, true);
    view.setInt32(directoryOffset + forwardSlot * 6 + 2, headerSize, true);
    for (let entry = 0; entry < entries; entry += 1) {
        const at = headerSize + entry * entrySize;
        file[at] = 'f'.charCodeAt(0);
        view.setInt16(at + addressCountOffset, addressesPerEntry, true);
        file.fill(10, at + forwardRecordSize, at + entrySize);
    }
    return file;
}
