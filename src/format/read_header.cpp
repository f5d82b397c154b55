/*
 * Reads the fixed-size header from offset 0 and decodes it only when all of it arrived.
 */
#include "format/read_header.h"

#include <array>

namespace cfgshow {

std::optional<CompiledHeader> read_header(ByteSource& source)
{
    std::array<std::uint8_t, header_size> bytes{};
    if (source.read_at(0, bytes) < bytes.size()) {
        return std::nullopt;
    }
    return decode_header(bytes);
}

} // namespace cfgshow
