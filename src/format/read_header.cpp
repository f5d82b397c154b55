#include "format/read_header.h"

#include <array>

namespace cfgshow {

HeaderRead read_header(ByteSource& source)
{
    std::array<std::uint8_t, header_size> bytes{};
    if (source.read_at(0, bytes) < bytes.size()) {
        return {};
    }
    HeaderRead read{.status = HeaderStatus::ok, .header = decode_header(bytes)};
    if (read.header.revision != expected_revision) {
        read.status = HeaderStatus::wrong_revision;
    }
    return read;
}

} // namespace cfgshow
