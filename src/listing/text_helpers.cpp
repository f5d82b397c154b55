/*
 * Writes quoted, flag and escaped text piece by piece straight to a TextWriter, for callers that
 * hold no cursor with room reserved.
 */
#include "listing/text_helpers.h"

#include "output/escapes.h"

namespace cfgshow {

void write_escaped(TextWriter& out, std::string_view text, std::size_t width)
{
    // A width of 0 is handled apart because width - 1 would wrap round to the largest size. With
    // width 16, a text of 20 bytes renders 15 and one of 10 renders all 10.
    const std::size_t rendered = width == 0 ? 0 : std::min(text.size(), width - 1);
    for (const char c : text.substr(0, rendered)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20U || byte >= 0x80U) {
            put_escape(out, byte);
        } else {
            out.put(c);
        }
    }
}

void put_quoted(TextWriter& out, std::string_view text)
{
    out.put('"');
    out.put(text);
    out.put('"');
}

void put_flags(TextWriter& out, std::int16_t flags, std::span<const FlagKeyword> keywords)
{
    for (const auto& [bit, keyword] : keywords) {
        if ((flags & bit) != 0) {
            out.put(keyword);
        }
    }
}

void write_quoted_statement(TextWriter& out, std::string_view keyword, std::string_view operand)
{
    if (!operand.empty()) {
        out.put(keyword);
        put_quoted(out, operand);
        out.put('\n');
    }
}

} // namespace cfgshow
