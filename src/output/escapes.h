#pragma once

// Bytes written in their escaped form, where they must not reach the reader
// as they are: the modem strings of the listing, and the file names that the
// listing and the diagnostics show.

#include "output/text_writer.h"

#include <string_view>

namespace cfgshow {

// The escaped form of a byte that is not written as itself: \t, \n and \r
// for those three, \xHH for any other.
void put_escape(TextWriter& out, unsigned char byte);

// Writes a file's name as the listing and the diagnostics show it: the letters
// a to z upper-cased, the control bytes and DEL escaped by put_escape, so
// that no name can break a line or reach a terminal as a command, and every
// other byte, UTF-8 and spaces included, as it is.
void put_shown_name(TextWriter& out, std::string_view name);

} // namespace cfgshow
