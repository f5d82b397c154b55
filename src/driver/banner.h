#pragma once

#include "output/text_writer.h"

#include <string_view>

namespace cfgshow {

// The name the banner and every diagnostic give, whatever name the program
// was started by.
inline constexpr std::string_view program_name = "cfgshow";

// The lines every run starts with on standard error.
void write_banner(TextWriter& err);

// What a run without file names writes after the banner.
void write_usage(TextWriter& err);

} // namespace cfgshow
