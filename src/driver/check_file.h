#pragma once

// The checks a named file goes through before it is listed, and the
// diagnostics that report them. The program and the fuzzer both run a file
// through check_and_list.

#include "format/byte_source.h"
#include "format/byte_stream.h"
#include "listing/list_file.h"
#include "listing/text_writer.h"

#include <string>
#include <string_view>

namespace cfgshow {

enum class FileCheck : std::uint8_t {
    listed,
    header_truncated,
    wrong_revision,
    size_unknown,
    file_truncated,
};

struct FileResult {
    FileCheck check = FileCheck::listed;
    CutTables cut; // tables that ran past the end of a listed file

    [[nodiscard]] bool listed_whole() const { return check == FileCheck::listed && cut.none(); }
};

// Only the letters a to z are upper-cased; every other byte stays.
std::string upper_cased(std::string_view name);

// Reads the header, applies the checks in their order and, when all pass,
// writes the listing of the file to `out`, reading the tables through a
// buffer of `read_buffer` bytes.
FileResult check_and_list(ByteSource& source, std::string_view shown_name, TextWriter& out,
                          std::size_t read_buffer = ByteStream::default_capacity);

// Writes the diagnostics of one file's result, a line for each failure.
void report_result(TextWriter& err, std::string_view shown_name, const FileResult& result);

void report_open_failure(TextWriter& err, std::string_view shown_name);

} // namespace cfgshow
