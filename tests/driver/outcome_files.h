#pragma once

// Compiled files of every outcome that a file's bytes decide, for the tests
// that list each one from a regular file and from input that cannot seek, and
// expect the same listing, diagnostics and status from both.

#include "driver/outcome.h"
#include "fixture/compiled_file_builder.h"
#include "fixture/example_file.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cfgshow::test {

struct OutcomeFile {
    std::string what; // for the trace of a failure
    Outcome outcome;
    std::vector<std::uint8_t> bytes;
};

// The outcomes that come from the system rather than from the bytes of a
// file, and so have no file here; a test checks that every other outcome has.
inline constexpr std::array outcomes_not_of_bytes{
    Outcome::open_failed,
    Outcome::unseekable_too_long, // the bytes of a regular file of that size are listed
    Outcome::size_unknown,        Outcome::out_of_memory, Outcome::read_failed,
};

inline std::vector<OutcomeFile> files_of_every_outcome()
{
    std::vector<OutcomeFile> files;
    files.push_back({"example", Outcome::listed, fixture::example_file().build().bytes});
    files.push_back({"empty input", Outcome::header_truncated, {}});
    files.push_back({"short header", Outcome::header_truncated, std::vector<std::uint8_t>(1833, 7)});
    fixture::CompiledFile revision6;
    revision6.revision = 6;
    files.push_back({"revision 6", Outcome::wrong_revision, revision6.build().bytes});
    fixture::CompiledFile too_long = fixture::example_file();
    too_long.file_size = static_cast<std::int32_t>(too_long.build().bytes.size() + 1);
    files.push_back({"shorter than its file_size", Outcome::file_truncated, too_long.build().bytes});
    fixture::CompiledFile cut_header = fixture::example_file();
    cut_header.file_size = 0;
    std::vector<std::uint8_t> cut_tables = cut_header.build().bytes;
    cut_tables.erase(cut_tables.end() - 50, cut_tables.end());
    files.push_back({"tables cut short", Outcome::tables_cut, cut_tables});
    return files;
}

// The name a run shows, taken out so that runs under two names compare.
inline std::string without(std::string text, const std::string& name)
{
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
        text.replace(at, name.size(), "NAME");
    }
    return text;
}

} // namespace cfgshow::test
