// The code pages in which the page can show a listing, and the text shown
// for a listing's bytes in each. Only what is shown is decoded: the listing
// itself, and every download, stay bytes.
//
//   codePages                 [{ id, label }], in the order offered; the first is the default
//   shownText(bytes, id)      the text to show for `bytes` (a Uint8Array) in code page `id`
//   pieceEnd(bytes, at, id)   the first offset from `at` at which `bytes` may be cut, each
//                             side showing as it does in the whole
//   shownBoundary(text, id, unit, byte, target)
//                             where a text shownText gave stands for whole bytes, up to `target`
//
// Nothing that the listing holds is shown as nothing, nor may it move the
// text around it:
//   - a control byte other than tab and newline is shown as its Unicode
//     control picture (a carriage return as ␍), DEL as ␡, and as ⌂ in the
//     DOS code pages, whose screens showed it so;
//   - a byte that its code page leaves undefined, or whose character is
//     invisible or a no-break space (which shows as a space but is another
//     character), is shown as its value in angle brackets: ⟨81⟩, ⟨FF⟩;
//   - in UTF-8, each byte of an invalid sequence is shown so too, and an
//     invisible character or a no-break space as its code point: ⟨U+202E⟩,
//     ⟨U+00A0⟩.
// The invisible characters are the controls (Unicode's category Cc), the
// format characters (Cf: the bidirectional controls, the zero-width ones, the
// soft hyphen, ...), the line and paragraph separators (Zl, Zp), the rest of
// the characters that Unicode says to show as nothing when they are not
// understood (Default_Ignorable_Code_Point: the variation selectors, the
// Hangul fillers, ...) and the noncharacters. The no-break spaces are
// U+00A0, the figure space U+2007 and the narrow U+202F. A UTF-8 listing's own ⟨ and
// control pictures are shown as their code points too, so that they cannot
// pass for what the page shows in place of other bytes.
//
// Each call decodes its bytes alone: a UTF-8 character cut in two shows as
// its bytes, so hand over whole lines (no UTF-8 character holds a newline),
// or pieces cut where pieceEnd says.
// A byte shows as at most four UTF-16 code units (⟨81⟩, or ⟨U+0085⟩ for two
// bytes), so a line's text is at most four times as long as its bytes.

export const codePages = [
    { id: 'cp437', label: 'CP437 (DOS, US)' },
    { id: 'cp850', label: 'CP850 (DOS, Western Europe)' },
    { id: 'cp852', label: 'CP852 (DOS, Central Europe)' },
    { id: 'cp866', label: 'CP866 (DOS, Cyrillic)' },
    { id: 'koi8-r', label: 'KOI8-R (Cyrillic)' },
    { id: 'windows-1251', label: 'Windows-1251 (Cyrillic)' },
    { id: 'windows-1252', label: 'Windows-1252 (Western Europe)' },
    { id: 'iso-8859-1', label: 'ISO-8859-1 (Latin-1)' },
    { id: 'utf-8', label: 'UTF-8' },
];

export const shownText = (() => {
    // The characters of the bytes 0x80 to 0xFF of each single-byte code
    // page; \0 stands for a byte that the code page leaves undefined.
    const latin1Upper = Array.from({ length: 128 }, (_, index) => String.fromCharCode(0x80 + index)).join('');
    const upperHalves = {
        'cp437':
            'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
            '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0',
        'cp850':
            'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜø£Ø×ƒáíóúñÑªº¿®¬½¼¡«»░▒▓│┤ÁÂÀ©╣║╗╝¢¥┐' +
            '└┴┬├─┼ãÃ╚╔╩╦╠═╬¤ðÐÊËÈıÍÎÏ┘┌█▄¦Ì▀ÓßÔÒõÕµþÞÚÛÙýÝ¯´\u00ad±‗¾¶§÷¸°¨·¹³²■\u00a0',
        'cp852':
            'ÇüéâäůćçłëŐőîŹÄĆÉĹĺôöĽľŚśÖÜŤťŁ×čáíóúĄąŽžĘę¬źČş«»░▒▓│┤ÁÂĚŞ╣║╗╝Żż┐' +
            '└┴┬├─┼Ăă╚╔╩╦╠═╬¤đĐĎËďŇÍÎě┘┌█▄ŢŮ▀ÓßÔŃńňŠšŔÚŕŰýÝţ´\u00ad˝˛ˇ˘§÷¸°¨˙űŘř■\u00a0',
        'cp866':
            'АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмноп░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
            '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀рстуфхцчшщъыьэюяЁёЄєЇїЎў°∙·√№¤■\u00a0',
        'koi8-r':
            '─│┌┐└┘├┤┬┴┼▀▄█▌▐░▒▓⌠■∙√≈≤≥\u00a0⌡°²·÷═║╒ё╓╔╕╖╗╘╙╚╛╜╝╞╟╠╡Ё╢╣╤╥╦╧╨╩╪' +
            '╫╬©юабцдефгхийклмнопярстужвьызшэщчъЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧЪ',
        'windows-1251':
            'ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—\0™љ›њќћџ\u00a0ЎўЈ¤Ґ¦§Ё©Є«¬\u00ad®Ї°±Ііґµ¶·ё№' +
            'є»јЅѕїАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя',
        'windows-1252': '€\0‚ƒ„…†‡ˆ‰Š‹Œ\0Ž\0\0‘’“”•–—˜™š›œ\0žŸ' + latin1Upper.slice(32),
        'iso-8859-1': latin1Upper,
    };
    const dosPages = new Set(['cp437', 'cp850', 'cp852', 'cp866']);

    // The controls but tab and newline, and the characters shown as nothing.
    const invisible =
        String.raw`\x00-\x08\x0b-\x1f\x7f-\x9f\p{Cf}\p{Zl}\p{Zp}` +
        String.raw`\p{Default_Ignorable_Code_Point}\p{Noncharacter_Code_Point}`;
    const noBreakSpaces = String.raw`\u00a0\u2007\u202f`;
    const isInvisible = new RegExp(`^[${invisible}]$`, 'u');
    const isNoBreakSpace = new RegExp(`^[${noBreakSpaces}]$`, 'u');
    const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, '0');
    const controlPicture = (value) => String.fromCharCode(value === 0x7f ? 0x2421 : 0x2400 + value);
    const byteEscapes = Array.from({ length: 256 }, (_, value) => `⟨${hex(value, 2)}⟩`);

    // What each byte of a single-byte code page shows: the UTF-16 code unit
    // of the one character it shows, or 0 when it shows more, in `escapes`.
    function singleBytePage(id) {
        const shown = Array.from({ length: 256 }, (_, value) => {
            if (value < 0x80) {
                if (value === 0x7f && dosPages.has(id)) {
                    return '⌂';
                }
                const character = String.fromCharCode(value);
                return isInvisible.test(character) ? controlPicture(value) : character;
            }
            const character = upperHalves[id][value - 0x80];
            return isInvisible.test(character) || isNoBreakSpace.test(character) ? byteEscapes[value] : character;
        });
        return {
            units: Uint16Array.from(shown, (text) => (text.length === 1 ? text.charCodeAt(0) : 0)),
            escapes: shown.map((text) => Uint16Array.from(text, (character) => character.charCodeAt(0))),
        };
    }

    // Code units are decoded as they lie in memory.
    const littleEndian = new Uint8Array(Uint16Array.of(1).buffer)[0] === 1;
    const utf16 = new TextDecoder(littleEndian ? 'utf-16le' : 'utf-16be');
    function shownSingleByte({ units, escapes }, bytes) {
        // One unit a byte, made room for when a byte shows more.
        let shown = new Uint16Array(bytes.length);
        let at = 0;
        for (let index = 0; index < bytes.length; index += 1) {
            const unit = units[bytes[index]];
            if (unit !== 0) {
                shown[at] = unit;
                at += 1;
                continue;
            }
            const escape = escapes[bytes[index]];
            const needed = at + escape.length + (bytes.length - index - 1);
            if (needed > shown.length) {
                const grown = new Uint16Array(Math.max(needed, 2 * shown.length));
                grown.set(shown.subarray(0, at));
                shown = grown;
            }
            shown.set(escape, at);
            at += escape.length;
        }
        return utf16.decode(shown.subarray(0, at));
    }

    // Without ignoreBOM the decoder would drop a U+FEFF at the start.
    const utf8 = new TextDecoder('utf-8', { ignoreBOM: true });
    // What UTF-8 text shows otherwise than as itself. A byte of an invalid
    // sequence has been decoded as a lone surrogate, 0xDC00 plus its value,
    // which no well-formed text holds.
    const hiddenInUtf8 = new RegExp(
        String.raw`[${invisible}${noBreakSpaces}\u2400-\u241f\u2421\u27e8]|[\u{dc80}-\u{dcff}]`,
        'gu',
    );
    function shownCharacter(character) {
        const value = character.codePointAt(0);
        if (value < 0x20 || value === 0x7f) {
            return controlPicture(value);
        }
        return value >= 0xdc80 && value <= 0xdcff ? byteEscapes[value - 0xdc00] : `⟨U+${hex(value, 4)}⟩`;
    }

    // The text of `bytes` as UTF-8, with each byte of an invalid sequence as
    // the surrogate above. A sequence is well-formed when each byte after the
    // first lies in the range of Unicode's table of well-formed sequences.
    function decodeKeepingInvalidBytes(bytes) {
        const units = new Uint16Array(bytes.length);
        let length = 0;
        let at = 0;
        while (at < bytes.length) {
            const first = bytes[at];
            let size = 0;
            let low = 0x80;
            let high = 0xbf;
            if (first < 0x80) {
                size = 1;
            } else if (first >= 0xc2 && first <= 0xdf) {
                size = 2;
            } else if (first >= 0xe0 && first <= 0xef) {
                size = 3;
                low = first === 0xe0 ? 0xa0 : 0x80;
                high = first === 0xed ? 0x9f : 0xbf;
            } else if (first >= 0xf0 && first <= 0xf4) {
                size = 4;
                low = first === 0xf0 ? 0x90 : 0x80;
                high = first === 0xf4 ? 0x8f : 0xbf;
            }
            let value = size === 1 ? first : first & (0xff >> (size + 1));
            let end = at + 1;
            for (; end < at + size && end < bytes.length; end += 1) {
                const next = bytes[end];
                if (next < (end === at + 1 ? low : 0x80) || next > (end === at + 1 ? high : 0xbf)) {
                    break;
                }
                value = (value << 6) | (next & 0x3f);
            }
            if (size === 0 || end !== at + size) {
                units[length] = 0xdc00 + first;
                length += 1;
                at += 1;
            } else if (value >= 0x10000) {
                units[length] = 0xd800 + ((value - 0x10000) >> 10);
                units[length + 1] = 0xdc00 + ((value - 0x10000) & 0x3ff);
                length += 2;
                at = end;
            } else {
                units[length] = value;
                length += 1;
                at = end;
            }
        }
        // A few thousand units at a time, to stay within the number of
        // arguments a call may take.
        let text = '';
        for (let start = 0; start < length; start += 4096) {
            text += String.fromCharCode(...units.subarray(start, Math.min(start + 4096, length)));
        }
        return text;
    }

    function shownUtf8(bytes) {
        let text = utf8.decode(bytes);
        // The decoder shows an invalid sequence as U+FFFD, hiding its bytes.
        if (text.includes('\ufffd')) {
            text = decodeKeepingInvalidBytes(bytes);
        }
        return text.replace(hiddenInUtf8, shownCharacter);
    }

    const pages = Object.fromEntries(Object.keys(upperHalves).map((id) => [id, singleBytePage(id)]));
    return (bytes, codePage) => (codePage === 'utf-8' ? shownUtf8(bytes) : shownSingleByte(pages[codePage], bytes));
})();

// In a single-byte code page every byte shows alone. In UTF-8 a sequence
// takes the bytes from 0x80 to 0xBF after its first, three at most: a cut
// before any other byte, or after three of them, cuts no sequence.
export function pieceEnd(bytes, at, codePage) {
    if (codePage !== 'utf-8') {
        return Math.min(at, bytes.length);
    }
    const continues = (/** @type {number} */ offset) => bytes[offset] >= 0x80 && bytes[offset] <= 0xbf;
    let end = Math.min(at, bytes.length);
    while (
        end < bytes.length &&
        end > 0 &&
        continues(end) &&
        !(end >= 3 && continues(end - 1) && continues(end - 2) && continues(end - 3))
    ) {
        end += 1;
    }
    return end;
}

/**
 * Of a text that shownText gave, from a place `unit` in it that stands for
 * the first `byte` bytes (a place where what a byte or a character shows
 * begins), the last such place at or before `target`, as { unit, byte }.
 * Every ⟨ of the text begins what one byte or one character shows in place
 * of itself (a UTF-8 listing's own ⟨ shows as ⟨U+27E8⟩): ⟨81⟩ stands for a
 * byte, ⟨U+202E⟩ for the character's UTF-8 bytes. In UTF-8 a control
 * picture stands for a control byte (the listing's own show as their code
 * points) and a surrogate pair for a character of four bytes.
 * @param {string} shown
 * @param {string} codePage
 * @param {number} unit
 * @param {number} byte
 * @param {number} target
 * @returns {{ unit: number, byte: number }}
 */
export function shownBoundary(shown, codePage, unit, byte, target) {
    const utf8Length = (/** @type {number} */ value) =>
        value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
    while (unit < target) {
        const value = shown.charCodeAt(unit);
        let units = 1;
        let bytes = 1;
        if (value === 0x27e8) {
            units = shown.indexOf('⟩', unit) + 1 - unit;
            if (shown.startsWith('U+', unit + 1)) {
                bytes = utf8Length(parseInt(shown.slice(unit + 3, unit + units - 1), 16));
            }
        } else if (codePage === 'utf-8') {
            if (value >= 0xd800 && value <= 0xdbff) {
                units = 2;
                bytes = 4;
            } else if (!((value >= 0x2400 && value <= 0x241f) || value === 0x2421)) {
                bytes = utf8Length(value);
            }
        }
        if (unit + units > target) {
            break;
        }
        unit += units;
        byte += bytes;
    }
    return { unit, byte };
}
