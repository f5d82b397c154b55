// What a listing's view shows, with no DOM: the listing's bytes, read from
// its Blob as they are wanted; its lines, as given or as indexed here a slice
// at a time; the code page it is shown in; the text of any range of it as
// that code page shows it; its widest line; and the selection.
//
//   createListingModel(listing, { codePage, index }) -> model
//
// `listing` is a Blob or a Uint8Array, `index` the listing's index
// (indexListing of listing_index.js), if it is known. A place in the listing
// is a position { line, at, byte }: `at` is the offset of a byte within line
// `line`, `byte` its offset in the listing; { line: lineCount, at: 0, byte:
// total } is the listing's end. A position always stands where a character
// begins, so that the text on either side of it shows as it does in the whole.
//
// The state (model.state: codePage, selection as { anchor, head } or
// undefined) changes only through update(), which tells each subscriber what
// changed. Everything that takes the listing's bytes (blockLines,
// position, lineAt, textBetween, widest, selectedText) reads them from the
// Blob through read(), as they are wanted.

import { pieceEnd, shownText } from './code_pages.js';
import { indexer, linesPerBlock } from './listing_index.js';

const newline = 10;

// Indexing, and finding the lines of a block, go through the listing in
// slices of this many bytes.
const sliceBytes = 4 << 20;
// What is shown of many bytes at once is made in pieces of this many bytes,
// a task each.
const piece = 1 << 16;
// The blocks whose lines were found last are kept, for the moves of a
// selection among them.
const blocksKept = 8;
// The columns of a long line are known at every this many bytes of it, for
// the lines last asked for.
const columnStep = 1 << 16;
const linesMeasuredKept = 256;

/**
 * What `kept` holds under `key`, made by `make` where it holds nothing, and
 * kept as the one used last; where `limit` are kept, the one used longest
 * ago goes. One that fails is let go, so that the next ask makes it again.
 * @template K, V
 * @param {Map<K, Promise<V>>} kept
 * @param {K} key
 * @param {number} limit
 * @param {() => Promise<V>} make
 * @returns {Promise<V>}
 */
function keptRecent(kept, key, limit, make) {
    let found = kept.get(key);
    if (found === undefined) {
        found = make();
        found.catch(() => kept.delete(key));
        if (kept.size === limit) {
            kept.delete(/** @type {K} */ (kept.keys().next().value));
        }
    } else {
        kept.delete(key);
    }
    kept.set(key, found);
    return found;
}

// How many columns (UTF-16 code units) each byte shows as, in each
// single-byte code page, where every byte shows alone.
/** @type {Map<string, Uint8Array>} */
const unitTables = new Map();
/**
 * The columns that bytes show as, cut where a character begins.
 * @param {Uint8Array} bytes
 * @param {string} codePage
 */
function columnsOf(bytes, codePage) {
    if (codePage === 'utf-8') {
        return shownText(bytes, codePage).length;
    }
    let table = unitTables.get(codePage);
    if (table === undefined) {
        table = Uint8Array.from({ length: 256 }, (_, value) => shownText(Uint8Array.of(value), codePage).length);
        unitTables.set(codePage, table);
    }
    let columns = 0;
    for (let at = 0; at < bytes.length; at += 1) {
        columns += table[bytes[at]];
    }
    return columns;
}

// A task of its own: a message to oneself is the quickest way to yield to
// the page, where bytes already in memory are read in no time.
const nextTask = () =>
    /** @type {Promise<void>} */ (
        new Promise((done) => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => {
                channel.port1.close();
                done();
            };
            channel.port2.postMessage(null);
        })
    );

/**
 * The first offset from `at` at which the listing may be cut, given its
 * bytes from `base` (at least three before `at`, or the line's start).
 * @param {Uint8Array} bytes
 * @param {number} base
 * @param {number} at
 * @param {string} codePage
 */
export const cutFrom = (bytes, base, at, codePage) => base + pieceEnd(bytes, at - base, codePage);

/**
 * The text that bytes show as, made a piece a task, or undefined once it is
 * longer than `limit` code units.
 * @param {Uint8Array} bytes
 * @param {string} codePage
 * @param {number} limit
 */
async function decoded(bytes, codePage, limit = Infinity) {
    const parts = [];
    let length = 0;
    for (let at = 0; at < bytes.length;) {
        const next = pieceEnd(bytes, at + piece, codePage);
        const part = shownText(bytes.subarray(at, next), codePage);
        length += part.length;
        if (length > limit) {
            return undefined;
        }
        parts.push(part);
        at = next;
        if (at < bytes.length) {
            await nextTask();
        }
    }
    return parts.join('');
}

/**
 * @typedef {{ line: number, at: number, byte: number }} Position
 * @typedef {{ anchor: Position, head: Position }} Selection
 * @typedef {{ codePage: string, selection: Selection | undefined }} ModelState
 */

/**
 * @param {Blob | Uint8Array} listing
 * @param {{ codePage: string, index?: import('./listing_index.js').ListingIndex }} options
 */
export function createListingModel(listing, { codePage, index }) {
    let source = listing;
    let total = source instanceof Blob ? source.size : source.length;

    /**
     * Bytes [from, to) of the listing.
     * @param {number} from
     * @param {number} to
     */
    async function read(from, to) {
        const held = source;
        return held instanceof Blob
            ? new Uint8Array(await held.slice(from, to).arrayBuffer())
            : held.subarray(Math.max(0, from), to);
    }

    // What is known of the lines, while they are indexed or once given.
    let lines = index
        ? {
              done: true,
              lines: () => index.lineCount,
              blockStarts: () => index.blockStarts,
              blocks: () => index.blockStarts.length,
              longestLine: () => index.longestLine,
              longestStart: () => index.longestStart ?? 0,
          }
        : indexer(total);

    /** @type {ModelState} */
    let state = { codePage, selection: undefined };
    /** @type {Set<(changed: { codePage?: boolean, selection?: boolean, lines?: boolean }) => void>} */
    const subscribers = new Set();
    const tell = (changed) => {
        for (const subscriber of subscribers) {
            subscriber(changed);
        }
    };

    /**
     * Indexes the listing a slice a task, unless its index was given,
     * telling of the lines found as it goes; the function given back stops it.
     * @param {(error: unknown) => void} failed
     */
    function indexAll(failed) {
        if (lines.done) {
            return () => {};
        }
        let indexing = true;
        const scan = /** @type {ReturnType<typeof indexer>} */ (lines);
        (async () => {
            for (let at = 0; at < total; at += sliceBytes) {
                const slice = await read(at, Math.min(total, at + sliceBytes));
                if (!indexing) {
                    return;
                }
                scan.scan(slice);
                tell({ lines: true });
                await nextTask();
            }
        })().catch(failed);
        return () => (indexing = false);
    }

    const lineCount = () => lines.lines();
    /** @param {number} block */
    function blockEnd(block) {
        if (block + 1 < lines.blocks()) {
            return lines.blockStarts()[block + 1];
        }
        return lines.done ? total : undefined;
    }

    /**
     * Where the lines of bytes [first, end) begin, the end last, and where
     * each ends before its newline; `bytes` are those bytes, or the lines
     * are read a slice at a time.
     * @param {number} first
     * @param {number} end
     * @param {Uint8Array} [bytes]
     */
    async function linesOf(first, end, bytes) {
        const starts = [first];
        /** @type {number[]} */
        const ends = [];
        for (let at = first; at < end; at += sliceBytes) {
            const slice = bytes ?? (await read(at, Math.min(end, at + sliceBytes)));
            for (let found = slice.indexOf(newline); found >= 0; found = slice.indexOf(newline, found + 1)) {
                ends.push(at + found);
                if (at + found + 1 < end) {
                    starts.push(at + found + 1);
                }
            }
            if (bytes !== undefined) {
                break;
            }
        }
        if (ends.length < starts.length) {
            ends.push(end);
        }
        starts.push(end);
        return { starts, ends };
    }

    /** @type {Map<number, Promise<{ starts: number[], ends: number[] }>>} */
    const blocksFound = new Map();
    /**
     * The lines of a block whose lines are all known: where each begins
     * (and the block's end, last) and where each ends before its newline.
     * @param {number} block
     * @param {Uint8Array} [bytes] the block's bytes, if they are read already
     */
    function blockLines(block, bytes) {
        return keptRecent(blocksFound, block, blocksKept, () =>
            linesOf(lines.blockStarts()[block], /** @type {number} */ (blockEnd(block)), bytes),
        );
    }

    const end = () => ({ line: lineCount(), at: 0, byte: total });
    /**
     * The position at byte `at` of line `line`, or as near it as a character
     * begins within the line: past its end is its end, before the listing's
     * start its start, after its last line its end.
     * @param {number} line
     * @param {number} at
     * @returns {Promise<Position>}
     */
    async function position(line, at) {
        if (line < 0) {
            return { line: 0, at: 0, byte: 0 };
        }
        if (line >= lineCount() || total === 0) {
            return end();
        }
        const block = Math.floor(line / linesPerBlock);
        const { starts, ends } = await blockLines(block);
        const row = line % linesPerBlock;
        const start = starts[row];
        const wanted = start + Math.min(Math.max(0, Math.round(at)), ends[row] - start);
        const base = Math.max(start, wanted - 3);
        const cut = cutFrom(await read(base, Math.min(ends[row], wanted + 3)), base, wanted, state.codePage);
        const byte = Math.min(cut, ends[row]);
        return { line, at: byte - start, byte };
    }

    /**
     * The line that holds byte `byte`, once the listing's lines are all
     * known: its number, where it begins and where it ends before its
     * newline. The listing's end is in its last line.
     * @param {number} byte
     * @returns {Promise<{ line: number, start: number, end: number }>}
     */
    async function lineAt(byte) {
        const starts = lines.blockStarts();
        let low = 0;
        let high = lines.blocks() - 1;
        while (low < high) {
            const middle = Math.ceil((low + high) / 2);
            if (starts[middle] <= byte) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        const found = await blockLines(low);
        let row = 0;
        while (row + 1 < found.ends.length && found.starts[row + 1] <= byte) {
            row += 1;
        }
        return { line: low * linesPerBlock + row, start: found.starts[row], end: found.ends[row] };
    }

    /**
     * The text of bytes [from, to) as the code page shows it (by default the
     * one shown), or undefined once it is longer than `limit` code units.
     * @param {number} from
     * @param {number} to
     * @param {number} [limit]
     * @param {string} [codePageShown]
     */
    async function textBetween(from, to, limit = Infinity, codePageShown = state.codePage) {
        return decoded(await read(from, to), codePageShown, limit);
    }

    // The widest line, the longest, in columns (UTF-16 code units) of each
    // code page shown, once read, by the line and code page it was read for.
    /** @type {Map<string, Promise<{ columns: number, bytes: number }>>} */
    const widestRead = new Map();
    /**
     * The widest line in the code page shown: its columns, and its bytes
     * before its newline.
     * @returns {Promise<{ columns: number, bytes: number }>}
     */
    function widest() {
        const start = lines.longestStart();
        const length = lines.longestLine();
        const key = `${start} ${length} ${state.codePage}`;
        let known = widestRead.get(key);
        if (known === undefined) {
            const codePageRead = state.codePage;
            known = read(start, start + length).then(async (bytes) => {
                const lineEnd =
                    bytes.length > 0 && bytes[bytes.length - 1] === newline ? bytes.length - 1 : bytes.length;
                const shown = /** @type {string} */ (await decoded(bytes.subarray(0, lineEnd), codePageRead));
                return { columns: shown.length, bytes: lineEnd };
            });
            known.catch(() => widestRead.delete(key));
            widestRead.clear();
            widestRead.set(key, known);
        }
        return known;
    }

    // Of each long line asked for, by its start and the code page, the
    // columns at every columnStep bytes, cut where a character begins.
    /** @type {Map<string, Promise<{ bytes: number[], columns: number[] }>>} */
    const linesMeasured = new Map();
    /**
     * @param {number} start
     * @param {number} lineEnd
     */
    function lineColumns(start, lineEnd) {
        const key = `${start} ${state.codePage}`;
        const codePageRead = state.codePage;
        return keptRecent(linesMeasured, key, linesMeasuredKept, async () => {
            const bytes = [start];
            const columns = [0];
            // Read a slice at a time, the columns counted a step at a
            // time within it.
            for (let at = start; at < lineEnd;) {
                const sliceEnd = Math.min(lineEnd, at + sliceBytes);
                const base = at;
                const slice = await read(base, Math.min(lineEnd, sliceEnd + 3));
                while (at < sliceEnd) {
                    const next = Math.min(
                        lineEnd,
                        cutFrom(slice, base, Math.min(at + columnStep, sliceEnd), codePageRead),
                    );
                    bytes.push(next);
                    columns.push(
                        columns[columns.length - 1] + columnsOf(slice.subarray(at - base, next - base), codePageRead),
                    );
                    at = next;
                }
            }
            return { bytes, columns };
        });
    }
    /**
     * The columns that a line's bytes before `byte` show as, and those of the
     * whole line; `byte` is where a character begins.
     * @param {number} start the line's start
     * @param {number} lineEnd where it ends, before its newline
     * @param {number} byte
     */
    async function columnsBefore(start, lineEnd, byte) {
        const { bytes, columns } = await lineColumns(start, lineEnd);
        let step = 0;
        while (step + 1 < bytes.length && bytes[step + 1] <= byte) {
            step += 1;
        }
        const before =
            bytes[step] === byte
                ? columns[step]
                : columns[step] + columnsOf(await read(bytes[step], byte), state.codePage);
        return { before, line: columns[columns.length - 1] };
    }

    // The text of the selection as it is read for copy: { from, to,
    // codePage, ready, text, read }, text undefined if longer than the limit
    // copy takes, read a promise of it (undefined for a selection left
    // before it was read). One read goes on at a time, and then reads the
    // selection as it is by its end, if it moved meanwhile.
    /**
     * @typedef {{ from: number, to: number, codePage: string, ready: boolean, text: string | undefined,
     *     read: Promise<string | undefined>, settle: (text: string | undefined) => void }} SelectedText
     */
    /** @type {SelectedText | undefined} */
    let selected;
    /** @type {SelectedText | undefined} */
    let readingSelected;
    let selectedLimit = Infinity;
    /** @type {(error: unknown) => void} */
    let selectedFailed = () => {};
    const tooLong = (bytes, page) => bytes > selectedLimit * (page === 'utf-8' ? 3 : 1);
    async function readSelected() {
        try {
            while (selected !== undefined && !selected.ready) {
                const wanted = selected;
                readingSelected = wanted;
                // A byte shows as one code unit at least, in UTF-8 as a third
                // of one: a selection of more bytes is too long unread.
                const text = tooLong(wanted.to - wanted.from, wanted.codePage)
                    ? undefined
                    : await textBetween(wanted.from, wanted.to, selectedLimit, wanted.codePage);
                wanted.settle(text);
                if (selected === wanted) {
                    wanted.text = text;
                    wanted.ready = true;
                    tell({});
                }
            }
        } catch (error) {
            readingSelected?.settle(undefined);
            selectedFailed(error);
        } finally {
            readingSelected = undefined;
        }
    }
    function followSelection() {
        const { selection } = state;
        const [from, to] =
            selection === undefined ? [] : [selection.anchor.byte, selection.head.byte].sort((a, b) => a - b);
        if (selected?.from === from && selected?.to === to && selected?.codePage === state.codePage) {
            return;
        }
        // A selection left before its read began is never read.
        if (selected !== undefined && selected !== readingSelected && !selected.ready) {
            selected.settle(undefined);
        }
        if (from === undefined || to === undefined || from === to) {
            selected = undefined;
            return;
        }
        /** @type {(text: string | undefined) => void} */
        let settle = () => {};
        const textRead = /** @type {Promise<string | undefined>} */ (new Promise((resolve) => (settle = resolve)));
        selected = { from, to, codePage: state.codePage, ready: false, text: undefined, read: textRead, settle };
        if (readingSelected === undefined) {
            readSelected();
        }
    }

    /**
     * Changes the code page, the selection, or both.
     * @param {{ codePage?: string, selection?: Selection | null }} change null for no selection
     */
    function update(change) {
        const next = { ...state };
        const changed = {};
        if (change.codePage !== undefined && change.codePage !== state.codePage) {
            next.codePage = change.codePage;
            changed.codePage = true;
        }
        if (change.selection !== undefined) {
            next.selection = change.selection ?? undefined;
            changed.selection = true;
        }
        state = next;
        followSelection();
        tell(changed);
    }

    const model = {
        get state() {
            return state;
        },
        get total() {
            return total;
        },
        get lines() {
            return lines;
        },
        lineCount,
        blockEnd,
        read,
        indexAll,
        blockLines,
        lineAt,
        position,
        end,
        textBetween,
        columnsBefore,
        widest,
        update,
        /** Selects the whole listing. */
        selectAll: () => update({ selection: { anchor: { line: 0, at: 0, byte: 0 }, head: end() } }),
        /**
         * The selection's text as read for copy, which is read whenever the
         * selection changes, up to `limit` code units; `failed` is told of a
         * read that failed.
         * @param {number} limit
         * @param {(error: unknown) => void} failed
         */
        readSelectionUpTo(limit, failed) {
            selectedLimit = limit;
            selectedFailed = failed;
        },
        selectedText: () => selected,
        /** @param {(changed: { codePage?: boolean, selection?: boolean, lines?: boolean }) => void} subscriber */
        subscribe(subscriber) {
            subscribers.add(subscriber);
            return () => subscribers.delete(subscriber);
        },
        /** Lets go of the listing and everything read of it. */
        dispose() {
            subscribers.clear();
            blocksFound.clear();
            widestRead.clear();
            linesMeasured.clear();
            selected?.settle(undefined);
            selected = undefined;
            source = new Uint8Array(0);
            total = 0;
            lines = indexer(0);
            state = { ...state, selection: undefined };
        },
    };
    return model;
}
