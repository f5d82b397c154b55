#include "driver/input_file.h"

#include <algorithm>

namespace cfgshow {

std::optional<std::vector<std::uint8_t>> read_whole(InputFile& input, std::size_t limit)
{
    static constexpr std::size_t chunk = std::size_t{1} << 16U;
    // One byte past the limit is enough to know it was passed. The memory is
    // had in at most two steps, never by growing the buffer bit by bit, which
    // in its last step would copy the input into a block twice its size: a
    // first block that holds a compiled file of any real size whole, and only
    // for input that fills it, one block of the whole limit. Its pages are
    // taken by the system only as the input fills them.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::min(chunk, limit + 1));
    std::size_t filled = 0;
    while (filled <= limit) {
        if (filled == bytes.capacity()) {
            bytes.reserve(limit + 1);
        }
        bytes.resize(filled + std::min(chunk, bytes.capacity() - filled));
        const std::size_t got = input.read_next(std::span(bytes).subspan(filled));
        if (got == 0) {
            bytes.resize(filled);
            return bytes;
        }
        filled += got;
    }
    return std::nullopt;
}

} // namespace cfgshow
