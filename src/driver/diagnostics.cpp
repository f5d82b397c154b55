/*
 * Turns a file's result, or a failure of the output, into lines on `err`. Both entry points choose
 * a text with {fields} and pass it with its values to write_diagnostic, which fills the fields in.
 * Nothing is kept between calls.
 */
#include "driver/diagnostics.h"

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
    // Each pass writes the text before the next field, then its value, and drops both from the
    // front. With "a {name} b", open is 2 and close 7, so 8 characters go and " b" is left for the
    // end.
    for (std::size_t open = diagnostic.find('{'); open != std::string_view::npos; open = diagnostic.find('{')) {
        err.put(diagnostic.substr(0, open));
        const std::size_t close = diagnostic.find('}', open);
        // Every field of every diagnostic is known, as outcome.h checks when
        // compiling, and each has its case: a field without one is an
        // error of the build (-Wswitch).
        switch (field_named(diagnostic.substr(open + 1, close - open - 1))) {
        case DiagnosticField::name: put_shown_name(err, values.name); break;
        case DiagnosticField::table: err.put(values.table); break;
        case DiagnosticField::revision: err.put_decimal(expected_revision); break;
        case DiagnosticField::kind: err.put(file_kind); break;
        case DiagnosticField::unseekable_limit:
            // Shifting by 20 turns bytes into whole MiB, rounding down: 3145728 bytes show as 3.
            err.put_decimal(static_cast<std::int32_t>(unseekable_input_limit >> 20U));
            break;
        case DiagnosticField::reason: err.put(values.reason); break;
        case DiagnosticField::end_of_fields: break;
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
        // Error 0 gives an empty reason, as strerror(0) would still return a text. The view is
        // used before another strerror call could overwrite it.
        const std::string_view reason = result.error != 0 ? std::strerror(result.error) : "";
        write_diagnostic(err, diagnostic, {.name = name, .table = {}, .reason = reason});
        return;
    }
    // One line for each table cut, in the order of table_descriptions.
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
