#include "driver/input_file.h"

#include <algorithm>

namespace cfgshow {

std::optional<std::vector<std::uint8_t>> read_whole(InputFile& input, std::size_t limit)
{
    static constexpr std::size_t chunk = std::size_t{1} << 16U;
    std::vector<std::uint8_t> bytes;
    std::size_t filled = 0;
    while (filled <= limit) {
        // One byte past the limit is enough to know it was passed.
        bytes.resize(filled + std::min(chunk, limit + 1 - filled));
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
