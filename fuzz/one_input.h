#pragma once

#include <cstdint>
#include <span>

namespace cfgshow {

// Runs one input through everything a named file goes through: the header
// checks, the listing and the diagnostics, with the output kept in memory.
// The listing is made twice, through the smallest read buffer and through
// the program's own, and the two must agree; a difference aborts.
void list_one_input(std::span<const std::uint8_t> bytes);

} // namespace cfgshow
