#pragma once

// Sequential, buffered reading of the tables of a compiled file. A table is
// read by seeking to its offset and taking its records front to back; every
// take is checked against the end of the data, so a table that runs past the
// end of the file yields no bytes from beyond it. Data that is all in memory
// already is read where it lies, as one window of its whole size that is
// never filled.

#include "format/byte_source.h"
#include "format/bytes.h"
#include "format/uninitialized_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace cfgshow {

class ByteStream {
public:
    static constexpr std::size_t default_capacity = std::size_t{1} << 17U;
    // The most bytes one take may ask for, and so the smallest buffer: room
    // for the longest record and the longest piece.
    static constexpr std::size_t largest_take = 256;

    // `size` is the size of the data as measured when the file was checked.
    ByteStream(ByteSource& source, std::uint64_t size, std::size_t capacity = default_capacity);
    // Reads through `buffer`, which the caller has and which must outlive the
    // stream, so that one buffer serves every file of a run. One of fewer
    // than largest_take bytes, as where its memory could not be had, is none:
    // the stream says so by has_buffer(), and must not then be read from.
    // Data in memory needs no buffer.
    ByteStream(ByteSource& source, std::uint64_t size, std::span<std::uint8_t> buffer);

    [[nodiscard]] bool has_buffer() const { return held_ != nullptr || buffer_ != nullptr; }

    // Moves to an absolute offset; an offset at or past the end leaves
    // nothing to take.
    void seek(std::uint64_t offset);

    [[nodiscard]] std::uint64_t size() const { return size_; }
    [[nodiscard]] std::uint64_t position() const { return window_offset_ + next_; }
    [[nodiscard]] std::uint64_t remaining() const { return size_ > position() ? size_ - position() : 0; }

    // The next `Size` bytes, or none (an empty span) when fewer are left: a
    // span stays in registers where an optional was kept in memory.
    template <std::size_t Size>
    std::span<const std::uint8_t> take()
    {
        static_assert(Size <= largest_take);
        if (filled_ - next_ < Size && !fill(Size)) {
            return {};
        }
        const std::uint8_t* start = window_ + next_;
        next_ += Size;
        return {start, Size};
    }

    // The next whole records of `Size` bytes, at most `most` of them, as one
    // run of the buffer: at least one while one is left, none at the end of
    // the data. A run costs one check of the buffer for all of its records.
    template <std::size_t Size>
    std::span<const std::uint8_t> take_run(std::size_t most)
    {
        static_assert(Size <= largest_take);
        if (filled_ - next_ < Size && !fill(Size)) {
            return {};
        }
        const std::size_t run_size = std::min(most, (filled_ - next_) / Size) * Size;
        const std::uint8_t* start = window_ + next_;
        next_ += run_size;
        return {start, run_size};
    }

    // The next bytes, at most `limit` of them (and never more than
    // largest_take), without taking them: all that are left when fewer, and
    // none only at the end of the data.
    std::span<const std::uint8_t> peek(std::size_t limit)
    {
        limit = std::min(limit, largest_take);
        if (filled_ - next_ < limit) {
            fill(limit);
        }
        return {window_ + next_, std::min(limit, filled_ - next_)};
    }

    // Takes `size` of the bytes that peek() or buffered() gave.
    void skip(std::size_t size) { next_ += size; }

    // The bytes from the next on that the window holds already, which may be
    // none, without taking them or reading any more: a reader that finds
    // enough of them for several takes checks the window once for them all.
    [[nodiscard]] std::span<const std::uint8_t> buffered() const { return {window_ + next_, filled_ - next_}; }

private:
    // Makes at least `wanted` bytes, or all that are left if fewer, available
    // from next_ on; true when `wanted` bytes are there.
    bool fill(std::size_t wanted);
    // Reads the data where it lies when it is all in memory.
    void hold_if_in_memory();
    // Makes the whole of the data in memory the window, from `offset` on.
    void hold_from(std::uint64_t offset);

    ByteSource& source_;
    std::uint64_t size_;
    std::size_t capacity_;
    Buffer<std::uint8_t> owned_; // empty where the caller has the buffer
    std::uint8_t* buffer_;
    const std::uint8_t* held_ = nullptr; // the data, where it is all in memory
    const std::uint8_t* window_;         // buffer_, or held_
    std::uint64_t window_offset_ = 0;    // file offset of window_[0]
    std::size_t next_ = 0;               // index of the next byte to take
    std::size_t filled_ = 0;             // bytes of window_ that hold data
};

} // namespace cfgshow
