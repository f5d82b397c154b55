#pragma once

#include "driver/input_file.h"
#include "output/text_writer.h"

#include <span>
#include <string>
#include <string_view>

namespace cfgshow {

// One run of the program over the named files, opened through `open`;
// returns the exit status.
int run(std::span<const char* const> names, const OpenInput& open, TextWriter& out, TextWriter& err);

// The run of the program itself, on the system's files and standard streams.
int run_program(std::span<const char* const> names);

} // namespace cfgshow
