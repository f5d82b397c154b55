#pragma once

// The checks a named file goes through before it is listed. The program and
// the fuzzer both run a file's bytes through check_and_list.

#include "driver/input_file.h"
#include "driver/outcome.h"
#include "format/byte_source.h"
#include "format/byte_stream.h"
#include "listing/list_file.h"
#include "output/text_writer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cfgshow {

struct FileResult {
    Outcome outcome = Outcome::listed;
    CutTables cut; // the tables that ran past the end of a listed file
    int error = 0; // the system's error number of the read that failed

    [[nodiscard]] bool listed_whole() const { return outcome == Outcome::listed; }
};

// Reads the header, applies the checks in their order and, when all pass,
// writes the listing of the file to `out`, reading the tables through
// `read_buffer`, which a run has once for all its files; one of fewer than
// ByteStream::largest_take bytes, as where its memory could not be had,
// fails the file for want of memory. A read that fails ends the checks; in
// the tables it cuts the table being read, as the end of the file would, and
// the listing goes on, but the outcome is then the failed read.
FileResult check_and_list(ByteSource& source, std::string_view name, TextWriter& out,
                          std::span<std::uint8_t> read_buffer);

// As above, through a buffer of `read_buffer` bytes had for this file alone.
FileResult check_and_list(ByteSource& source, std::string_view name, TextWriter& out,
                          std::size_t read_buffer = ByteStream::default_capacity);

// Opens the file by the name as given and runs it through check_and_list; a
// file that cannot seek is read whole first, and nothing of it is listed
// when a read of it fails. The file is closed again before this returns.
FileResult open_and_list(const OpenInput& open, const char* name, TextWriter& out, std::span<std::uint8_t> read_buffer);

} // namespace cfgshow
