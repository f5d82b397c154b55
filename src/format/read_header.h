#pragma once

#include "format/byte_source.h"
#include "format/records.h"

#include <optional>

namespace cfgshow {

// Reads and decodes the header at the start of the data; nothing when fewer
// than header_size bytes could be read, for the end of the data or for a read
// that failed (the source's read_error() tells).
std::optional<CompiledHeader> read_header(ByteSource& source);

} // namespace cfgshow
