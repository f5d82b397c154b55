#pragma once

// The listing of one compiled file: the comment block that describes it, then
// its statements in the control language, section by section.

#include "format/byte_stream.h"
#include "format/records.h"
#include "output/text_writer.h"

#include <bitset>
#include <string_view>

namespace cfgshow {

// The tables that ran past the end of the file, by their Table index.
using CutTables = std::bitset<table_count>;

// Writes the whole listing of a file whose header has passed its checks, the
// file's name shown as put_shown_name shows it. Each section seeks to its own
// tables. A table that runs past the end of the file
// is listed up to its last whole entry and named in the result.
CutTables list_file(ByteStream& stream, std::string_view name, const CompiledHeader& header, TextWriter& out);

} // namespace cfgshow
