#pragma once

#include "format/byte_source.h"
#include "format/records.h"

namespace cfgshow {

enum class HeaderStatus : std::uint8_t {
    ok,
    truncated,      // fewer than header_size bytes could be read
    wrong_revision, // the revision is not 7 as a 32-bit value
};

struct HeaderRead {
    HeaderStatus status = HeaderStatus::truncated;
    CompiledHeader header;
};

// Reads and decodes the header at the start of the data.
HeaderRead read_header(ByteSource& source);

} // namespace cfgshow
