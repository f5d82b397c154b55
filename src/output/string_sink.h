#pragma once

// Output kept in memory: the web page's module holds the diagnostics of a
// file so (its listing it hands out block by block), and the tests and the
// fuzzers what they check.

#include "output/text_writer.h"

#include <string>
#include <string_view>

namespace cfgshow {

// Collects everything written.
class StringSink final : public OutputSink {
public:
    int write(std::string_view text) override
    {
        text_.append(text);
        return 0;
    }
    [[nodiscard]] const std::string& text() const { return text_; }

private:
    std::string text_;
};

} // namespace cfgshow
