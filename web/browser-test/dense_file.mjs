// Writes the compiled files at the format's extremes, each with the header
// of `example` (the bytes of a compiled file, the example's) and every table
// empty but one:
//
//   denseFile(example, entries) -> Uint8Array
//
// Forward, whose `entries` entries each hold the most addresses an entry can
// count, 32,767, every address a single newline: the most lines of listing
// per byte.
//
//   longSendFile(example, hosts) -> Uint8Array
//
// UucpHost, whose `hosts` hosts, host-0 and on, each have the most send
// items a host can count, 32,767, all 40 bytes of every item 0x81 but the
// last item's, which is `lastsend-N`: each Send line is the longest line
// the program writes, and 0x81 is a byte that Windows-1252 leaves undefined
// and CP437 shows as a letter.
//
//   trashFile(example, groups) -> Uint8Array
//
// Trash, of `groups` newsgroups, group-0 and on: a line of listing each,
// every one of them different.

const headerSize = 1834;
const directoryOffset = headerSize - 11 * 6;
const uucpHostSlot = 3;
const forwardSlot = 4;
const fileSizeOffset = 84;
const forwardRecordSize = 38;
const addressCountOffset = 36;
const addressesPerEntry = 32767;
const entrySize = forwardRecordSize + addressesPerEntry;

// The largest number of entries that fits in `bytes` bytes.
export const entriesWithin = (bytes) => Math.floor((bytes - headerSize) / entrySize);

// A file of `size` bytes with the example's header, whose one table of
// `count` records, in the directory's `slot`, starts right after it.
function withOneTable(example, size, slot, count) {
    const file = new Uint8Array(size);
    file.set(example.subarray(0, headerSize));
    const view = new DataView(file.buffer);
    view.setInt32(fileSizeOffset, size, true);
    for (let each = 0; each < 11; each += 1) {
        view.setInt16(directoryOffset + each * 6, 0, true);
        view.setInt32(directoryOffset + each * 6 + 2, 0, true);
    }
    view.setInt16(directoryOffset + slot * 6, count, true);
    view.setInt32(directoryOffset + slot * 6 + 2, headerSize, true);
    return { file, view };
}

export function denseFile(example, entries) {
    const { file, view } = withOneTable(example, headerSize + entries * entrySize, forwardSlot, entries);
    for (let entry = 0; entry < entries; entry += 1) {
        const at = headerSize + entry * entrySize;
        file[at] = 'f'.charCodeAt(0);
        view.setInt16(at + addressCountOffset, addressesPerEntry, true);
        file.fill(10, at + forwardRecordSize, at + entrySize);
    }
    return file;
}

const hostRecordSize = 88;
const saltOffset = 82;
const sendCountOffset = 86;
const nameFieldSize = 40;
const sendsPerHost = 32767;
const hostSize = hostRecordSize + sendsPerHost * nameFieldSize;

export function longSendFile(example, hosts) {
    const { file, view } = withOneTable(example, headerSize + hosts * hostSize, uucpHostSlot, hosts);
    const encoder = new TextEncoder();
    for (let host = 0; host < hosts; host += 1) {
        const at = headerSize + host * hostSize;
        file.set(encoder.encode(`host-${host}`), at);
        view.setInt16(at + saltOffset, 'A'.charCodeAt(0), true);
        view.setInt16(at + sendCountOffset, sendsPerHost, true);
        const sends = at + hostRecordSize;
        const last = sends + (sendsPerHost - 1) * nameFieldSize;
        file.fill(0x81, sends, last);
        file.set(encoder.encode(`lastsend-${host}`), last);
    }
    return file;
}

const trashSlot = 10;

export function trashFile(example, groups) {
    const { file } = withOneTable(example, headerSize + groups * nameFieldSize, trashSlot, groups);
    const encoder = new TextEncoder();
    for (let group = 0; group < groups; group += 1) {
        file.set(encoder.encode(`group-${group}`), headerSize + group * nameFieldSize);
    }
    return file;
}
