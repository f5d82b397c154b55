#pragma once

// The size of an open file that can seek, from what the system tells of it:
// system_posix.cpp asks the system, this decides.

#include <cstdint>
#include <optional>

namespace cfgshow {

// The size of a regular file is what fstat() gives as its size. A block
// device, a disk or a loop device holding an image, has 0 there: its size is
// the offset of its end, which seek_end() gives, negative where it cannot.
// Nothing where the size cannot be told.
template <typename SeekEnd>
std::optional<std::uint64_t> size_of_open_file(bool block_device, std::int64_t status_size, SeekEnd seek_end)
{
    const std::int64_t size = block_device ? static_cast<std::int64_t>(seek_end()) : status_size;
    if (size < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size);
}

} // namespace cfgshow
