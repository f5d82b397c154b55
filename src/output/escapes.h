#pragma once

// Bytes written in their escaped form, where they must not reach the reader
// as they are: the modem strings of the listing, and the file names that the
// listing and the diagnostics show.

#include "output/text_writer.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace cfgshow {

// The escaped form of a byte that is not written as itself: \t, \n and \r
// for those three, \xHH for any other.
struct EscapedByte {
    std::array<char, 4> text{};
    std::size_t size = 0;

    [[nodiscard]] std::string_view view() const { return {text.data(), size}; }
};
EscapedByte escaped(unsigned char byte);

// Writes escaped(byte).
void put_escape(TextWriter& out, unsigned char byte);

// Writes a file's name as the listing and the diagnostics show it: the letters
// a to z upper-cased; escaped byte by byte by put_escape, so that no name can
// break a line, reach a terminal as a command, reorder what it shows or pass
// for another name by characters that show as nothing, the control bytes and
// DEL, every byte that is not part of valid UTF-8, and the UTF-8 of each
// character of escaped_characters.h (the controls, the format characters,
// the bidirectional controls among them, the line and paragraph separators,
// the spaces but U+0020, the default-ignorable characters and the
// noncharacters); every other byte, letters, marks and symbols of every
// script included, as it is.
void put_shown_name(TextWriter& out, std::string_view name);

} // namespace cfgshow
