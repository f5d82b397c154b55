// The code pages in which the page can show a listing, and the text shown
// for a listing's bytes in each. Only what is shown is decoded: the listing
// itself, and every download, stay bytes.
//
//   codePages                 [{ id, label }], in the order offered; the first is the default
//   shownText(bytes, id)      the text to show for `bytes` (a Uint8Array) in code page `id`

'use strict';

const codePages = [
    { id: 'cp437', label: 'CP437 (DOS)' },
    { id: 'windows-1252', label: 'Windows-1252' },
    { id: 'utf-8', label: 'UTF-8' },
];

const shownText = (() => {
    // The upper half of CP437, the DOS code page of the gateway's systems,
    // which browsers do not know; its 0x7F is a house.
    const cp437Upper =
        'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
        '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

    // A control byte other than tab and newline is shown as its Unicode
    // control picture (a carriage return as U+240D), DEL as U+2421: raw, they
    // would not show at all.
    const picture = (c) => String.fromCharCode(c === 0x7f ? 0x2421 : 0x2400 + c);
    const controls = /[\0-\x08\x0b-\x1f\x7f]/g;
    const byteValues = new TextDecoder('utf-16le');
    const decoders = { 'windows-1252': new TextDecoder('windows-1252'), 'utf-8': new TextDecoder('utf-8') };

    function cp437Char(text) {
        const c = text.charCodeAt(0);
        if (c >= 0x80) {
            return cp437Upper[c - 0x80];
        }
        return c === 0x7f ? '⌂' : picture(c);
    }

    return (bytes, codePage) => {
        if (codePage === 'cp437') {
            // Each byte widened to a UTF-16 unit is the character of its own
            // value, which the table then maps.
            return byteValues.decode(new Uint16Array(bytes)).replace(/[\0-\x08\x0b-\x1f\x7f-\xff]/g, cp437Char);
        }
        return decoders[codePage].decode(bytes).replace(controls, (text) => picture(text.charCodeAt(0)));
    };
})();
