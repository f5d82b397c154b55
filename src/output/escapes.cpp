#include "output/escapes.h"
#include "output/escaped_characters.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>

namespace cfgshow {

EscapedByte escaped(unsigned char byte)
{
    switch (byte) {
    case '\t': return {.text = {'\\', 't'}, .size = 2};
    case '\n': return {.text = {'\\', 'n'}, .size = 2};
    case '\r': return {.text = {'\\', 'r'}, .size = 2};
    default: break;
    }
    static constexpr std::string_view digits = "0123456789ABCDEF";
    return {.text = {'\\', 'x', digits[byte >> 4U], digits[byte & 0x0FU]}, .size = 4};
}

void put_escape(TextWriter& out, unsigned char byte) { out.put(escaped(byte).view()); }

namespace {

// A character of UTF-8 at the start of a text.
struct Utf8Character {
    std::size_t length = 0; // 0: the first byte begins no valid character
    std::uint32_t code_point = 0;
};

// Decodes the character that `text`, which is not empty and begins with a
// byte from 0x80 up, starts with. Valid means as Unicode has it: no overlong
// form, no surrogate, nothing above U+10FFFF, and no sequence cut short.
Utf8Character decode_utf8(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t code_point = 0;
    // The range of the second byte, which alone rules out the overlong
    // forms, the surrogates and what lies above U+10FFFF.
    unsigned char second_low = 0x80U;
    unsigned char second_high = 0xBFU;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        length = 2;
        code_point = lead & 0x1FU;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        length = 3;
        code_point = lead & 0x0FU;
        second_low = lead == 0xE0U ? 0xA0U : 0x80U;
        second_high = lead == 0xEDU ? 0x9FU : 0xBFU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        length = 4;
        code_point = lead & 0x07U;
        second_low = lead == 0xF0U ? 0x90U : 0x80U;
        second_high = lead == 0xF4U ? 0x8FU : 0xBFU;
    } else {
        return {};
    }
    if (text.size() < length) {
        return {};
    }
    for (std::size_t at = 1; at < length; ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const unsigned char low = at == 1 ? second_low : 0x80U;
        const unsigned char high = at == 1 ? second_high : 0xBFU;
        if (byte < low || byte > high) {
            return {};
        }
        code_point = (code_point << 6U) | (byte & 0x3FU);
    }
    return {.length = length, .code_point = code_point};
}

// Whether a name shows the character escaped (escaped_characters.h): what
// would show as nothing, reorder the text around it or break a line.
bool is_escaped_character(std::uint32_t code_point)
{
    const std::span<const CodePointRange> ranges(escaped_characters);
    const auto after =
        std::upper_bound(ranges.begin(), ranges.end(), code_point,
                         [](std::uint32_t point, const CodePointRange& range) { return point < range.first; });
    return after != ranges.begin() && code_point <= std::prev(after)->last;
}

} // namespace

void put_shown_name(TextWriter& out, std::string_view name)
{
    while (!name.empty()) {
        const char c = name[0];
        const auto byte = static_cast<unsigned char>(c);
        std::size_t taken = 1;
        if (byte < 0x20U || byte == 0x7FU) {
            put_escape(out, byte);
        } else if (c >= 'a' && c <= 'z') {
            out.put(static_cast<char>(c - 'a' + 'A'));
        } else if (byte < 0x80U) {
            out.put(c);
        } else {
            const Utf8Character character = decode_utf8(name);
            if (character.length == 0) {
                put_escape(out, byte);
            } else {
                taken = character.length;
                if (is_escaped_character(character.code_point)) {
                    for (const char part : name.substr(0, taken)) {
                        put_escape(out, static_cast<unsigned char>(part));
                    }
                } else {
                    out.put(name.substr(0, taken));
                }
            }
        }
        name.remove_prefix(taken);
    }
}

} // namespace cfgshow
