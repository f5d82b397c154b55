#pragma once

#include "listing/text_writer.h"

#include <span>

namespace cfgshow {

// One run of the program over the named files; returns the exit status.
int run(std::span<const char* const> names, TextWriter& out, TextWriter& err);

} // namespace cfgshow
