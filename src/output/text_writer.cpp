#include "output/text_writer.h"

#include "format/uninitialized_buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace cfgshow {

TextWriter::TextWriter(OutputSink& sink, std::size_t capacity)
    : sink_(sink),
      capacity_(std::max(capacity, largest_reservation)),
      buffer_(uninitialized_buffer<char>(capacity_ + overrun_slack()))
{
}

TextWriter::TextWriter(OutputSink& sink, std::size_t capacity, std::nothrow_t /*unused*/)
    : sink_(sink),
      capacity_(std::max(capacity, largest_reservation)),
      buffer_(buffer_or_null<char>(capacity_ + overrun_slack()))
{
}

bool TextWriter::flush()
{
    if (used_ != 0 && error_ == 0) {
        error_ = sink_.write(std::string_view(buffer_.get(), used_));
    }
    used_ = 0;
    return error_ == 0;
}

namespace {

template <typename Place>
void append_place(std::string& line, const Place& place)
{
    if constexpr (std::is_same_v<Place, SourcePlace>) {
        line += " at ";
        line += place.file;
        line += ':';
        line += std::to_string(place.line);
    }
}

} // namespace

void stop_at_overrun(std::size_t size, std::size_t left, CodePlace reserved_at)
{
    // One write of the whole line, which no other output can split.
    std::string line = "cfgshow: internal error: a write of " + std::to_string(size) +
                       (size == 1 ? " byte" : " bytes") + " with " + std::to_string(left) +
                       " left of the room reserved";
    append_place(line, reserved_at);
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::abort();
}

void TextWriter::make_room(std::size_t size, CodePlace reserved_at)
{
    flush();
    if (size > capacity_) {
        stop_at_overrun(size, capacity_, reserved_at);
    }
}

void TextWriter::put_slow(std::string_view text)
{
    while (!text.empty()) {
        if (used_ == capacity_) {
            flush();
        }
        const std::size_t part = std::min(text.size(), capacity_ - used_);
        std::memcpy(buffer_.get() + used_, text.data(), part);
        used_ += part;
        text.remove_prefix(part);
    }
}

} // namespace cfgshow
