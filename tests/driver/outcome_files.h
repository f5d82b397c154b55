#pragma once

// Compiled files of every outcome a file can have, for the tests that list
// each one from a regular file and from input that cannot seek, and expect
// the same listing, diagnostics and status from both.

#include "fixture/compiled_file_builder.h"
#include "fixture/example_file.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cfgshow::test {

// Each with what it is, for the trace of a failure.
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files_of_every_outcome()
{
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    files.emplace_back("example", fixture::example_file().build());
    files.emplace_back("empty input", std::vector<std::uint8_t>{});
    files.emplace_back("short header", std::vector<std::uint8_t>(1833, 7));
    fixture::CompiledFile revision6;
    revision6.revision = 6;
    files.emplace_back("revision 6", revision6.build());
    fixture::CompiledFile too_long = fixture::example_file();
    too_long.file_size = static_cast<std::int32_t>(too_long.build().size() + 1);
    files.emplace_back("shorter than its file_size", too_long.build());
    fixture::CompiledFile cut_header = fixture::example_file();
    cut_header.file_size = 0;
    std::vector<std::uint8_t> cut_tables = cut_header.build();
    cut_tables.resize(cut_tables.size() - 50);
    files.emplace_back("tables cut short", cut_tables);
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
