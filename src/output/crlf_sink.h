#pragma once

// Line ends as Windows' text files have them: every newline byte is written
// as a carriage return and a newline, whatever stands before it, as a stream
// in text mode writes it. A newline byte from a field of the compiled file
// is no exception.

#include "output/text_writer.h"

#include <string>
#include <string_view>

namespace cfgshow {

class CrLfSink final : public OutputSink {
public:
    explicit CrLfSink(OutputSink& next) : next_(next) {}

    int write(std::string_view text) override;

private:
    OutputSink& next_;
    std::string converted_; // kept from one write to the next, for its capacity
};

} // namespace cfgshow
