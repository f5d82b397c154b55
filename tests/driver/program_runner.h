#pragma once

// Runs the built cfgshow binary with its standard streams captured, for the
// end-to-end tests of the command line.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cfgshow::testing {

struct ProgramRun {
    std::string out;
    std::string err;
    int exit_status = -1; // -1 when the program ended on a signal
    int signal = 0;
    long peak_memory_kib = 0; // the largest resident set the program had
};

// Runs the program in `directory` with `arguments`; standard output goes to
// `stdout_path` when it is given, and is captured otherwise.
ProgramRun run_program(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                       const std::string& stdout_path = {});

// A fresh, empty directory for one test, inside the build tree.
std::filesystem::path scratch_directory(const std::string& test_name);

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace cfgshow::testing
