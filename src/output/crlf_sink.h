#pragma once

// Line ends as Windows' text files have them: every newline byte is written
// as a carriage return and a newline, whatever stands before it, as a stream
// in text mode writes it. A newline byte from a field of the compiled file
// is no exception.

#include "output/text_writer.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace cfgshow {

class CrLfSink final : public OutputSink {
public:
    explicit CrLfSink(OutputSink& next) : next_(next) {}

    int write(std::string_view text) override;

private:
    static constexpr std::size_t line_end_room = 2;

    OutputSink& next_;
    // Held with the sink, so that no write needs memory of its own: each is
    // handed on in blocks of this size at most.
    static constexpr std::size_t converted_block = std::size_t{1} << 16U;
    std::array<char, converted_block> converted_{};
};

} // namespace cfgshow
