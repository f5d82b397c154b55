// The names under which the page saves a chosen file's listing.
//
//   savedName(name)   the name the listing is saved under: `NAME.lst`, which
//                     every common system takes as it is and no browser
//                     changes, so that the link can state it exactly
//   savedNames()      a function that names the listings of one run so, each
//                     name distinct from those before it: a name already
//                     given gets ` (2)`, ` (3)`, ... before its first dot
//
// They take the name as a File gives it, any string. (The page shows a
// file's name as the program does, which the worker says; this is only what
// file systems take.)

// Characters that are not seen on screen, or that move or break the text
// around them: controls, format characters (the bidirectional controls
// among them), line and paragraph separators, and lone surrogates; besides
// those, what Windows, macOS or Linux refuse in a name, the tilde that
// clashes with the short names of FAT file systems, and the noncharacters,
// all of which a browser replaces itself.
const refused = new RegExp(
    String.raw`[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Cs}]|[<>:"/\\|?*~\u{FDD0}-\u{FDEF}]|` +
        String.raw`[\u{FFFE}\u{FFFF}\u{1FFFE}\u{1FFFF}\u{2FFFE}\u{2FFFF}\u{3FFFE}\u{3FFFF}\u{4FFFE}\u{4FFFF}` +
        String.raw`\u{5FFFE}\u{5FFFF}\u{6FFFE}\u{6FFFF}\u{7FFFE}\u{7FFFF}\u{8FFFE}\u{8FFFF}\u{9FFFE}\u{9FFFF}` +
        String.raw`\u{AFFFE}\u{AFFFF}\u{BFFFE}\u{BFFFF}\u{CFFFE}\u{CFFFF}\u{DFFFE}\u{DFFFF}\u{EFFFE}\u{EFFFF}` +
        String.raw`\u{FFFFE}\u{FFFFF}\u{10FFFE}\u{10FFFF}]`,
    'gu',
);
// Browsers drop dots and white space at either end of a name, Windows at
// its end.
const leadingDropped = /^[.\p{White_Space}]+/u;
const trailingDropped = /[.\p{White_Space}]+$/u;
// The device names of Windows, which it takes for the device whatever
// extension follows: the serial and parallel ports with a digit, the
// superscript ¹, ² and ³ among them, and the console's input and output.
const reserved = /^(CON|PRN|AUX|NUL|COM[0-9¹²³]|LPT[0-9¹²³]|CONIN\$|CONOUT\$)(?=[. ]|$)/iu;
// Most file systems hold 255 bytes in a name; a browser saves into a
// name of its own that is longer, and cancels a download whose name does
// not fit.
const mostBytes = 200;
const suffix = '.lst';

const underscores = (/** @type {string} */ text) => '_'.repeat([...text].length);
const utf8 = new TextEncoder();

/**
 * The longest start of `text` of at most `limit` bytes of UTF-8 that ends
 * between two characters.
 * @param {string} text
 * @param {number} limit
 */
function cut(text, limit) {
    let bytes = 0;
    let end = 0;
    for (const character of text) {
        const size = utf8.encode(character).length;
        if (bytes + size > limit) {
            break;
        }
        bytes += size;
        end += character.length;
    }
    return text.slice(0, end);
}

/**
 * @param {string} name
 * @param {string} [copy] what tells this copy from the others, put before
 *     the first dot
 */
function saved(name, copy = '') {
    let base = name.replace(refused, '_').replace(leadingDropped, underscores);
    if (reserved.test(base)) {
        base = `_${base}`;
    }
    base = cut(base, mostBytes - suffix.length - copy.length).replace(trailingDropped, underscores);
    if (base === '') {
        base = '_';
    }
    const dot = base.indexOf('.');
    return dot < 0 ? `${base}${copy}${suffix}` : `${base.slice(0, dot)}${copy}${base.slice(dot)}${suffix}`;
}

/** @param {string} name */
export function savedName(name) {
    return saved(name);
}

// Names that differ only in case or in how their accents are encoded are
// one name to Windows and macOS.
const sameName = (/** @type {string} */ name) => name.normalize('NFC').toLowerCase();

export function savedNames() {
    /** @type {Set<string>} */
    const given = new Set();
    return (/** @type {string} */ name) => {
        let named = saved(name);
        for (let copy = 2; given.has(sameName(named)); copy += 1) {
            named = saved(name, ` (${copy})`);
        }
        given.add(sameName(named));
        return named;
    };
}
