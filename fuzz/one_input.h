#pragma once

#include "driver/check_file.h"
#include "format/byte_stream.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cfgshow {

// What one file's bytes give when run through the header checks, the
// listing and the diagnostics, with the output kept in memory.
struct Listed {
    std::string text;        // the listing
    std::string diagnostics; // what the program writes after its banner
    FileResult result;
};

// Lists `bytes` as a file named `name`, reading its tables through a buffer
// of `read_buffer` bytes.
Listed list_in_memory(std::span<const std::uint8_t> bytes, std::string_view name,
                      std::size_t read_buffer = ByteStream::default_capacity);

// Runs one input through everything a named file goes through. The listing
// is made twice, through the smallest read buffer and through the program's
// own, and the two must agree; a difference aborts.
void list_one_input(std::span<const std::uint8_t> bytes);

} // namespace cfgshow
