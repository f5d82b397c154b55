#include "driver/input_file.h"

#include "format/uninitialized_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace cfgshow {

WholeInput read_whole(InputFile& input, std::size_t limit)
{
    // One byte past the limit is enough to know it was passed. The memory is
    // had in at most two steps, never by growing the buffer bit by bit, which
    // in its last step would copy the input into a block twice its size: a
    // first block that holds a compiled file of any real size whole, and only
    // for input that fills it, one block of the whole limit. Its pages are
    // taken by the system only as the input fills them.
    WholeInput whole;
    whole.capacity = std::min(unseekable_first_block, limit + 1);
    whole.bytes = buffer_or_null<std::uint8_t>(whole.capacity);
    while (whole.bytes) {
        if (whole.size == whole.capacity) {
            if (whole.size > limit) {
                whole.end = WholeInput::End::too_long;
                return whole;
            }
            Buffer<std::uint8_t> larger = buffer_or_null<std::uint8_t>(limit + 1);
            if (larger) {
                std::memcpy(larger.get(), whole.bytes.get(), whole.size);
                whole.capacity = limit + 1;
            }
            whole.bytes = std::move(larger);
            continue;
        }
        const std::size_t asked = std::min(unseekable_first_block, whole.capacity - whole.size);
        const std::size_t got = input.read_next({whole.bytes.get() + whole.size, asked});
        if (got == 0) {
            whole.end = WholeInput::End::whole;
            return whole;
        }
        whole.size += got;
    }
    whole.end = WholeInput::End::out_of_memory;
    whole.size = 0;
    whole.capacity = 0;
    return whole;
}

} // namespace cfgshow
