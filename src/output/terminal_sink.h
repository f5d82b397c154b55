#pragma once

// The listing as it is written to a terminal, which must not take any of its
// bytes for a command: a title may hold what would set the window's title or
// write the clipboard, and a field a carriage return that would write over
// what was shown. Each byte below 0x20 but tab and newline, DEL, the UTF-8 of
// each C1 control (U+0080 to U+009F) and of each bidirectional control that
// names escape (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069)
// is written in the escaped form of a name's bytes (`\r`, else `\xHH`, byte
// by byte); every other byte as it is, those of a DOS code page included. To
// a file or a pipe the listing is written as it is, without this sink.

#include "output/text_writer.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace cfgshow {

class TerminalSink final : public OutputSink {
public:
    explicit TerminalSink(OutputSink& next) : next_(next) {}

    // A byte that may begin an escaped character is held until the bytes
    // after it, in this write or the next, decide. Every listing ends with a
    // newline, which decides, and the run hands each on before anything
    // else: none is held once a listing has been written.
    int write(std::string_view text) override;

private:
    // The longest character escaped, in bytes.
    static constexpr std::size_t longest_held = 3;
    // The most that one byte taken may add: the bytes held and it, escaped.
    static constexpr std::size_t most_added = longest_held * 4;

    void take(unsigned char byte);
    void add(std::string_view text);
    int hand_on();

    OutputSink& next_;
    std::array<char, longest_held> held_{};
    std::size_t held_size_ = 0;
    // Held with the sink, as CrLfSink holds its block, so that no write
    // needs memory of its own.
    std::array<char, std::size_t{1} << 16U> shown_{};
    std::size_t used_ = 0;
};

} // namespace cfgshow
