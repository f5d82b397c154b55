#include "driver/run.h"

#include "driver/banner.h"
#include "driver/check_file.h"
#include "driver/file_source.h"

#include <cstring>

namespace cfgshow {

namespace {

// A failed write to standard output ends the run: nothing after it could
// reach the reader either.
int report_output_error(TextWriter& err, int error)
{
    err.put("cfgshow: error writing standard output: ");
    err.put(std::strerror(error));
    err.put('\n');
    err.flush();
    return 1;
}

} // namespace

int run(std::span<const char* const> names, TextWriter& out, TextWriter& err)
{
    write_banner(err);
    if (names.empty()) {
        write_usage(err);
        err.flush();
        return 1;
    }
    err.flush();

    int status = 0;
    for (const char* name : names) {
        const std::string shown_name = upper_cased(name);
        // The file is opened by the name as given; the upper-cased name is
        // only shown.
        FileSource source(name);
        if (!source.is_open()) {
            report_open_failure(err, shown_name);
            err.flush();
            status = 1;
            continue;
        }
        const FileResult result = check_and_list(source, shown_name, out);
        source.close();
        // The listing goes out before its diagnostics, so that the two keep
        // their order where they share a terminal.
        if (!out.flush()) {
            return report_output_error(err, out.error());
        }
        report_result(err, shown_name, result);
        err.flush();
        if (!result.listed_whole()) {
            status = 1;
        }
    }
    return status;
}

} // namespace cfgshow
