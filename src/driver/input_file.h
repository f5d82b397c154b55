#pragma once

// A file named on the command line, as the driver loop reads it. The
// system's files are behind this interface (system_posix.cpp and
// system_windows.cpp); the tests put inputs of their own behind it.

#include "format/byte_source.h"
#include "format/uninitialized_buffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace cfgshow {

class InputFile : public ByteSource {
public:
    // Whether bytes can be read at any offset, as of a regular file, or only
    // front to back, as of a pipe, a FIFO or a terminal.
    [[nodiscard]] virtual bool can_seek() const = 0;

    // The next bytes of input that cannot seek, at most into.size() of them;
    // 0 at its end or when a read fails, which read_error() tells apart.
    virtual std::size_t read_next(std::span<std::uint8_t> into) = 0;
};

// Opens a file for reading by the name as given, or gives nothing when it
// cannot be opened. The file is closed when the pointer lets go of it.
using OpenInput = std::function<std::unique_ptr<InputFile>(const char* name)>;

// Fills `into` by calling read_some(rest, done) as often as it takes, since
// one read of the system may give fewer bytes than asked; `rest` is what is
// still to fill and `done` how many bytes came before it. Stops early when
// read_some gives 0. Returns the number of bytes read.
template <typename ReadSome>
std::size_t read_fully(std::span<std::uint8_t> into, ReadSome read_some)
{
    std::size_t done = 0;
    while (done < into.size()) {
        const std::size_t got = read_some(into.subspan(done), done);
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

// Input that cannot seek is read whole into memory and then checked and
// listed as a file of those bytes would be. This bounds it far above any real
// compiled file, which holds a few kilobytes, so that endless input such as
// `yes` ends the file instead of filling the memory.
inline constexpr std::size_t unseekable_input_limit = std::size_t{64} << 20U;

// The first block of memory such input is read into, which holds a compiled
// file of any real size whole.
inline constexpr std::size_t unseekable_first_block = std::size_t{1} << 16U;

// What read_whole took of input that cannot seek.
struct WholeInput {
    enum class End : std::uint8_t {
        whole,         // all bytes up to its end, or up to a read that failed
        too_long,      // more than the limit: limit + 1 bytes were read
        out_of_memory, // the memory for it could not be had, and holds none
    };
    End end = End::whole;
    Buffer<std::uint8_t> bytes;
    std::size_t size = 0;     // the bytes read
    std::size_t capacity = 0; // the bytes of memory had for them

    [[nodiscard]] std::span<const std::uint8_t> view() const { return {bytes.get(), size}; }
};

// Reads `input` whole, up to `limit` bytes. Takes no more memory than
// limit + 1 bytes and the first block, and no more than the first block for
// input that it holds.
WholeInput read_whole(InputFile& input, std::size_t limit);

} // namespace cfgshow
