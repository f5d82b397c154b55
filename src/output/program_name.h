#pragma once

#include <string_view>

namespace cfgshow {

// What every line the program writes on its own account to standard error
// starts with, and in it the name the banner and every diagnostic give,
// whatever name the program was started by.
inline constexpr std::string_view message_prefix = "cfgshow: ";
inline constexpr std::string_view program_name = message_prefix.substr(0, message_prefix.find(':'));

} // namespace cfgshow
