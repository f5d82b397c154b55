#pragma once

#include "output/program_name.h"
#include "output/text_writer.h"

#include <string_view>

namespace cfgshow {

// The lines every run starts with on standard error.
void write_banner(TextWriter& err);

// What a run without file names writes after the banner.
void write_usage(TextWriter& err);

} // namespace cfgshow
