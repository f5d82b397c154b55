#include "output/escapes.h"

#include <array>

namespace cfgshow {

void put_escape(TextWriter& out, unsigned char byte)
{
    switch (byte) {
    case '\t': out.put("\\t"); return;
    case '\n': out.put("\\n"); return;
    case '\r': out.put("\\r"); return;
    default: break;
    }
    static constexpr std::string_view digits = "0123456789ABCDEF";
    const std::array<char, 4> escape{'\\', 'x', digits[byte >> 4U], digits[byte & 0x0FU]};
    out.put(std::string_view(escape.data(), escape.size()));
}

void put_shown_name(TextWriter& out, std::string_view name)
{
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20U || byte == 0x7FU) {
            put_escape(out, byte);
        } else if (c >= 'a' && c <= 'z') {
            out.put(static_cast<char>(c - 'a' + 'A'));
        } else {
            out.put(c);
        }
    }
}

} // namespace cfgshow
