#include "driver/diagnostics.h"

#include "driver/banner.h"
#include "driver/input_file.h"
#include "driver/outcome.h"
#include "format/records.h"
#include "output/escapes.h"
#include "output/program_name.h"

#include <cstring>

namespace cfgshow {

namespace {

// What the {fields} of a diagnostic stand for, where the line has them.
struct DiagnosticValues {
    std::string_view name;
    std::string_view table;
    std::string_view reason;
};

void write_diagnostic(TextWriter& err, std::string_view diagnostic, const DiagnosticValues& values)
{
    err.put(message_prefix);
    for (std::size_t open = diagnostic.find('{'); open != std::string_view::npos; open = diagnostic.find('{')) {
        err.put(diagnostic.substr(0, open));
        const std::size_t close = diagnostic.find('}', open);
        const std::string_view field = diagnostic.substr(open + 1, close - open - 1);
        if (field == "name") {
            put_shown_name(err, values.name);
        } else if (field == "table") {
            err.put(values.table);
        } else if (field == "revision") {
            err.put_decimal(expected_revision);
        } else if (field == "kind") {
            err.put(file_kind);
        } else if (field == "unseekable limit") {
            err.put_decimal(static_cast<std::int32_t>(unseekable_input_limit >> 20U));
        } else {
            err.put(values.reason);
        }
        diagnostic.remove_prefix(close + 1);
    }
    err.put(diagnostic);
    err.put('\n');
}

} // namespace

void report_result(TextWriter& err, std::string_view name, const FileResult& result)
{
    const std::string_view diagnostic = diagnostic_of(result.outcome);
    if (diagnostic.empty()) {
        return;
    }
    if (result.outcome != Outcome::tables_cut) {
        const std::string_view reason = result.error != 0 ? std::strerror(result.error) : "";
        write_diagnostic(err, diagnostic, {.name = name, .table = {}, .reason = reason});
        return;
    }
    for (const TableDescription& table : table_descriptions) {
        if (result.cut.test(static_cast<std::size_t>(table.table))) {
            write_diagnostic(err, diagnostic, {.name = name, .table = table.name, .reason = {}});
        }
    }
}

void report_output_error(TextWriter& err, int error)
{
    const DiagnosticValues values{.name = {}, .table = {}, .reason = std::strerror(error)};
    write_diagnostic(err, output_error_diagnostic, values);
}

} // namespace cfgshow
