/*
 * Serves reads from a block of memory by copying out the part asked for, cut short at the block's
 * end.
 */
#include "format/byte_source.h"

#include <algorithm>
#include <cstring>

namespace cfgshow {

std::size_t MemorySource::read_at(std::uint64_t offset, std::span<std::uint8_t> into)
{
    // Also keeps the subtraction below from wrapping.
    if (offset >= bytes_.size()) {
        return 0;
    }
    const auto start = static_cast<std::size_t>(offset);
    const std::size_t count = std::min(into.size(), bytes_.size() - start);
    std::memcpy(into.data(), bytes_.data() + start, count);
    return count;
}

} // namespace cfgshow
