#pragma once

// The lines that report failures on standard error, one line a failure; their
// texts are the rows of outcome.h.

#include "driver/check_file.h"
#include "output/text_writer.h"

#include <string_view>

namespace cfgshow {

// Writes the diagnostics of one file's result, a line for each failure, and
// nothing for a file that was listed whole; the file's name is shown as
// put_shown_name shows it.
void report_result(TextWriter& err, std::string_view name, const FileResult& result);

// Reports that standard output could not be written, with the system's
// error number.
void report_output_error(TextWriter& err, int error);

} // namespace cfgshow
