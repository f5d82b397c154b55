#pragma once

// What became of a named file, and the diagnostic that says so: one row of one
// table for each outcome.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cfgshow {

// In the order the checks are made.
enum class Outcome : std::uint8_t {
    listed,              // listed whole
    tables_cut,          // listed, but tables ran past the end of the file
    open_failed,         // the file could not be opened
    unseekable_too_long, // input that cannot seek held more than it may
    header_truncated,    // fewer bytes than a header could be read
    wrong_revision,      // the revision is not the one listed, as a 32-bit value
    size_unknown,        // the size of the open file could not be found
    file_truncated,      // the file is shorter than its header's file_size
    out_of_memory,       // memory for the file could not be had, at any step
    read_failed,         // a read of the file failed, at any step
    end_of_outcomes,     // not an outcome: the number of them
};

inline constexpr std::size_t outcome_count = static_cast<std::size_t>(Outcome::end_of_outcomes);

// A diagnostic is written after message_prefix and before a newline. In its
// text, {name} stands for the shown name of the file; {table} for the name of
// a table that ran past the end of the file, the line being written once for
// each; {revision} for the revision that is listed; {kind} for the kind of
// file listed; {unseekable limit} for the most that input which cannot seek
// may hold, in MiB; and {reason} for the system's text for an error, as
// strerror() gives it.
struct OutcomeRow {
    Outcome outcome;
    std::string_view diagnostic; // empty: none
};

inline constexpr std::array<OutcomeRow, outcome_count> outcome_rows{{
    {Outcome::listed, ""},
    {Outcome::tables_cut, "{name}: the {table} table runs past the end of the file."},
    {Outcome::open_failed, "unable to fopen {name}"},
    {Outcome::unseekable_too_long, "{name} cannot seek and is longer than {unseekable limit} MiB."},
    {Outcome::header_truncated, "{name} sys header is truncated."},
    {Outcome::wrong_revision, "{name} is not a revision {revision} {kind} file."},
    {Outcome::size_unknown, "unable to fstat() {name}."},
    {Outcome::file_truncated, "{name} has been truncated."},
    {Outcome::out_of_memory, "not enough memory to list {name}."},
    {Outcome::read_failed, "error reading {name}: {reason}."},
}};

// Not the outcome of a file: the listing could not be written, and the run
// stops.
inline constexpr std::string_view output_error_diagnostic = "error writing standard output: {reason}";

// The {fields} a diagnostic may have, each written in it by its name in
// diagnostic_field_names.
enum class DiagnosticField : std::uint8_t {
    name,
    table,
    revision,
    kind,
    unseekable_limit,
    reason,
    end_of_fields, // not a field: the number of them, and what no name is
};

inline constexpr std::array<std::string_view, static_cast<std::size_t>(DiagnosticField::end_of_fields)>
    diagnostic_field_names{"name", "table", "revision", "kind", "unseekable limit", "reason"};

// The field of that name, or end_of_fields.
constexpr DiagnosticField field_named(std::string_view name)
{
    for (std::size_t index = 0; index < diagnostic_field_names.size(); ++index) {
        if (diagnostic_field_names.at(index) == name) {
            return static_cast<DiagnosticField>(index);
        }
    }
    return DiagnosticField::end_of_fields;
}

// Whether every {field} of a diagnostic is one of the fields.
consteval bool fields_known(std::string_view diagnostic)
{
    for (std::size_t open = diagnostic.find('{'); open != std::string_view::npos; open = diagnostic.find('{', open)) {
        const std::size_t close = diagnostic.find('}', open);
        if (close == std::string_view::npos ||
            field_named(diagnostic.substr(open + 1, close - open - 1)) == DiagnosticField::end_of_fields) {
            return false;
        }
        open = close;
    }
    return true;
}

consteval bool rows_complete()
{
    for (std::size_t index = 0; index < outcome_rows.size(); ++index) {
        if (static_cast<std::size_t>(outcome_rows.at(index).outcome) != index ||
            !fields_known(outcome_rows.at(index).diagnostic)) {
            return false;
        }
    }
    return fields_known(output_error_diagnostic);
}

static_assert(rows_complete(), "each outcome needs its row, in the order of the enum, with known {fields}");

constexpr std::string_view diagnostic_of(Outcome outcome)
{
    return outcome_rows.at(static_cast<std::size_t>(outcome)).diagnostic;
}

} // namespace cfgshow
