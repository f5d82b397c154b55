/*
 * Keeps a window of bytes over the data, its unread part running from next_ to filled_. Data
 * wholly in memory becomes the window itself; otherwise fill() tops up a buffer from the source. A
 * seek reads nothing: it only places the window, and the next take or peek that runs short calls
 * fill().
 */
#include "format/byte_stream.h"

#include "format/uninitialized_buffer.h"

#include <algorithm>
#include <cstring>

namespace cfgshow {

ByteStream::ByteStream(ByteSource& source, std::uint64_t size, std::size_t capacity)
    : source_(source),
      size_(size),
      capacity_(std::max(capacity, largest_take)),
      owned_(uninitialized_buffer<std::uint8_t>(capacity_)),
      buffer_(owned_.get()),
      window_(buffer_)
{
    hold_if_in_memory();
}

ByteStream::ByteStream(ByteSource& source, std::uint64_t size, std::span<std::uint8_t> buffer)
    : source_(source),
      size_(size),
      capacity_(buffer.size()),
      buffer_(buffer.size() < largest_take ? nullptr : buffer.data()),
      window_(buffer_)
{
    hold_if_in_memory();
}

void ByteStream::hold_if_in_memory()
{
    const std::optional<std::span<const std::uint8_t>> bytes = source_.in_memory();
    // The sizes must agree because hold_from() sets filled_ from size_; otherwise reads go through
    // the buffer.
    if (bytes && bytes->data() != nullptr && bytes->size() == size_) {
        held_ = bytes->data();
        hold_from(0);
    }
}

void ByteStream::hold_from(std::uint64_t offset)
{
    window_ = held_;
    if (offset <= size_) {
        window_offset_ = 0;
        next_ = static_cast<std::size_t>(offset);
        filled_ = static_cast<std::size_t>(size_);
    } else {
        // An empty window at the offset keeps position() right: with 100 bytes, seek(120) gives
        // position 120 and nothing remaining, and a later seek(40) restores the whole window.
        window_offset_ = offset;
        next_ = 0;
        filled_ = 0;
    }
}

void ByteStream::seek(std::uint64_t offset)
{
    // A seek within the bytes already buffered costs nothing.
    if (offset >= window_offset_ && offset - window_offset_ <= filled_) {
        next_ = static_cast<std::size_t>(offset - window_offset_);
        return;
    }
    if (held_ != nullptr) {
        hold_from(offset);
        return;
    }
    window_offset_ = offset;
    next_ = 0;
    filled_ = 0;
}

bool ByteStream::fill(std::size_t wanted)
{
    if (held_ != nullptr) {
        return filled_ - next_ >= wanted;
    }
    const std::size_t kept = filled_ - next_;
    // Overwrites the bytes of spans handed out earlier. With next_ 1000 and filled_ 1010, ten
    // bytes move to the front and reading resumes at index 10.
    std::memmove(buffer_, buffer_ + next_, kept);
    window_offset_ += next_;
    next_ = 0;
    filled_ = kept;

    const std::uint64_t end = window_offset_ + filled_;
    if (end < size_) {
        const std::uint64_t left = size_ - end;
        const std::size_t room = capacity_ - filled_;
        const auto asked = static_cast<std::size_t>(std::min<std::uint64_t>(room, left));
        filled_ += source_.read_at(end, std::span<std::uint8_t>(buffer_ + filled_, asked));
    }
    return filled_ >= wanted;
}

} // namespace cfgshow
