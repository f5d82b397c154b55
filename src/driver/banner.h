#pragma once

#include "output/program_name.h"
#include "output/text_writer.h"

#include <cstddef>
#include <string_view>

namespace cfgshow {

// The lines every run starts with on standard error, the last of them empty.
void write_banner(TextWriter& err);

// Where what follows the banner starts in `err`, what a run wrote on
// standard error with its lines ended by `newline`: after the first empty
// line. npos where it has none.
inline std::size_t after_banner_at(std::string_view err, std::string_view newline = "\n")
{
    const std::size_t first_end = err.find(newline);
    for (std::size_t end = first_end; end != std::string_view::npos; end = err.find(newline, end + newline.size())) {
        if (err.substr(end + newline.size()).starts_with(newline)) {
            return end + 2 * newline.size();
        }
    }
    return std::string_view::npos;
}

// What a run without file names writes after the banner.
void write_usage(TextWriter& err);

} // namespace cfgshow
