// The names under which the page shows a chosen file and saves its listing.
//
//   savedName(name)   the name the listing is saved under: `NAME.lst`, which
//                     every common system takes as it is and no browser
//                     changes, so that the link can state it exactly
//   shownName(name)   the file's name as the page shows it, each character
//                     that would not be seen written out as the program
//                     writes a name's control bytes
//
// Both take the name as a File gives it, any string.

// Characters that are not seen on screen, or that move or break the text
// around them: controls, format characters (the bidirectional controls
// among them), line and paragraph separators, and lone surrogates.
const unseen = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Cs}]/u;
// Besides those: what Windows, macOS or Linux refuse in a name, the tilde
// that clashes with the short names of FAT file systems, and the
// noncharacters, all of which a browser replaces itself.
const refused = new RegExp(
    `${unseen.source}|[<>:"/\\\\|?*~\\u{FDD0}-\\u{FDEF}]|[\\u{FFFE}\\u{FFFF}\\u{1FFFE}\\u{1FFFF}\\u{2FFFE}\\u{2FFFF}` +
        `\\u{3FFFE}\\u{3FFFF}\\u{4FFFE}\\u{4FFFF}\\u{5FFFE}\\u{5FFFF}\\u{6FFFE}\\u{6FFFF}\\u{7FFFE}\\u{7FFFF}` +
        `\\u{8FFFE}\\u{8FFFF}\\u{9FFFE}\\u{9FFFF}\\u{AFFFE}\\u{AFFFF}\\u{BFFFE}\\u{BFFFF}\\u{CFFFE}\\u{CFFFF}` +
        `\\u{DFFFE}\\u{DFFFF}\\u{EFFFE}\\u{EFFFF}\\u{FFFFE}\\u{FFFFF}\\u{10FFFE}\\u{10FFFF}]`,
    'gu',
);
// Browsers drop dots and white space at either end of a name, Windows at
// its end.
const leadingDropped = /^[.\p{White_Space}]+/u;
const trailingDropped = /[.\p{White_Space}]+$/u;
// The device names of Windows, which it takes for the device whatever
// extension follows.
const reserved = /^(CON|PRN|AUX|NUL|COM[1-9¹²³]|LPT[1-9¹²³])(?=[. ]|$)/iu;
// Most file systems hold 255 bytes in a name; a browser saves into a
// name of its own that is longer, and cancels a download whose name does
// not fit.
const mostBytes = 200;
const suffix = '.lst';

const underscores = (text) => '_'.repeat([...text].length);
const utf8 = new TextEncoder();

// The longest start of `text` of at most `limit` bytes of UTF-8 that
// ends between two characters.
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

export function savedName(name) {
    let base = name.replace(refused, '_').replace(leadingDropped, underscores);
    if (reserved.test(base)) {
        base = `_${base}`;
    }
    base = cut(base, mostBytes - suffix.length).replace(trailingDropped, underscores);
    return `${base === '' ? '_' : base}${suffix}`;
}

const escapes = { '\t': '\\t', '\n': '\\n', '\r': '\\r' };
const hex = (byte) => `\\x${byte.toString(16).toUpperCase().padStart(2, '0')}`;
const unseenEach = new RegExp(unseen.source, 'gu');

export function shownName(name) {
    return name.replace(
        unseenEach,
        (character) => escapes[character] ?? Array.from(utf8.encode(character), hex).join(''),
    );
}
