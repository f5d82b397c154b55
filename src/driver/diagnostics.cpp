#include "driver/diagnostics.h"

#include "driver/banner.h"
#include "driver/input_file.h"
#include "format/records.h"

#include <cstring>

namespace cfgshow {

void begin_diagnostic(TextWriter& err)
{
    err.put(program_name);
    err.put(": ");
}

void report_result(TextWriter& err, std::string_view shown_name, const FileResult& result)
{
    switch (result.check) {
    case FileCheck::listed:
        for (std::size_t table = 0; table < table_count; ++table) {
            if (result.cut.test(table)) {
                begin_diagnostic(err);
                err.put(shown_name);
                err.put(": the ");
                err.put(table_name(static_cast<Table>(table)));
                err.put(" table runs past the end of the file.\n");
            }
        }
        return;
    case FileCheck::open_failed:
        begin_diagnostic(err);
        err.put("unable to fopen ");
        err.put(shown_name);
        err.put('\n');
        return;
    case FileCheck::unseekable_too_long:
        begin_diagnostic(err);
        err.put(shown_name);
        err.put(" cannot seek and is longer than ");
        err.put_decimal(static_cast<std::int32_t>(unseekable_input_limit >> 20U));
        err.put(" MiB.\n");
        return;
    case FileCheck::header_truncated:
        begin_diagnostic(err);
        err.put(shown_name);
        err.put(" sys header is truncated.\n");
        return;
    case FileCheck::wrong_revision:
        begin_diagnostic(err);
        err.put(shown_name);
        err.put(" is not a revision ");
        err.put_decimal(expected_revision);
        err.put(" kestal.sys file.\n");
        return;
    case FileCheck::size_unknown:
        begin_diagnostic(err);
        err.put("unable to fstat() ");
        err.put(shown_name);
        err.put(".\n");
        return;
    case FileCheck::file_truncated:
        begin_diagnostic(err);
        err.put(shown_name);
        err.put(" has been truncated.\n");
        return;
    }
}

void report_output_error(TextWriter& err, int error)
{
    begin_diagnostic(err);
    err.put("error writing standard output: ");
    err.put(std::strerror(error));
    err.put('\n');
}

} // namespace cfgshow
