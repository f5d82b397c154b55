#pragma once

#include "driver/input_file.h"
#include "output/text_writer.h"

#include <span>
#include <string>
#include <string_view>

namespace cfgshow {

// The file names of a command line: every argument after the program's own
// name, which comes first. An empty argument vector (argc 0, which execve
// allows) names no file either.
std::span<const char* const> command_line_names(int argc, const char* const* argv);

// One run of the program over the named files, opened through `open`;
// returns the exit status.
int run(std::span<const char* const> names, const OpenInput& open, TextWriter& out, TextWriter& err);

// The run of the program itself, on the system's files and standard streams.
int run_program(std::span<const char* const> names);

} // namespace cfgshow
