#pragma once

// The reckoning of the blocks in which the listing goes to a pipe, from what
// the system tells of it: system_posix.cpp asks the system, this decides.

#include "output/text_writer.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>

namespace cfgshow {

// A pipe of 1 MiB, Linux's usual limit, written in blocks of a quarter of
// it: the program goes on with the next block while the reader takes the
// last, and the blocks keep its memory within 2 MiB.
inline constexpr std::size_t wanted_pipe_size = std::size_t{1} << 20U;
inline constexpr std::size_t largest_pipe_block = wanted_pipe_size / 4;

// The most that a program without privileges may enlarge a pipe to, from the
// text of /proc/sys/fs/pipe-max-size; nothing when it begins with no number.
inline std::optional<std::size_t> pipe_size_limit_of(std::string_view text)
{
    std::size_t limit = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), limit).ec != std::errc{}) {
        return std::nullopt;
    }
    return limit;
}

// The size of the blocks for a pipe of `pipe_size` bytes, negative where it
// cannot be told. A pipe smaller than 1 MiB, or than `limit` where that is
// less, is first enlarged by enlarge(asked), which gives the new size, or a
// negative value where the system refuses and leaves the pipe as it is.
template <typename Enlarge>
std::size_t pipe_block_size(int pipe_size, std::optional<std::size_t> limit, Enlarge enlarge)
{
    const std::size_t asked = std::min(wanted_pipe_size, limit.value_or(wanted_pipe_size));
    if (pipe_size >= 0 && static_cast<std::size_t>(pipe_size) < asked) {
        pipe_size = std::max(enlarge(static_cast<int>(asked)), pipe_size);
    }
    if (pipe_size < 0) {
        return TextWriter::default_capacity;
    }
    return std::clamp(static_cast<std::size_t>(pipe_size), TextWriter::default_capacity, largest_pipe_block);
}

} // namespace cfgshow
