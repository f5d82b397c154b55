#include "output/text_writer.h"

#include <algorithm>

namespace cfgshow {

TextWriter::TextWriter(OutputSink& sink, std::size_t capacity)
    : sink_(sink),
      capacity_(std::max(capacity, largest_reservation)),
      buffer_(uninitialized_buffer<char>(capacity_))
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
