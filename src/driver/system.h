#pragma once

// What the program takes from the operating system: its files and its
// standard streams. system_posix.cpp and system_windows.cpp implement this
// for the two families of systems; the build takes one of them. Besides
// them, only main_windows.cpp includes a header of the system, to take the
// command line from Windows in UTF-16.

#include "driver/input_file.h"
#include "output/text_writer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace cfgshow {

// Opens a named file for reading, in binary mode: no byte is translated.
// Names are UTF-8.
std::unique_ptr<InputFile> open_system_file(const char* name);

enum class StandardStream : std::uint8_t { output, error };

// Writes to standard output or standard error in the system's text-file
// convention for the ends of lines.
std::unique_ptr<OutputSink> standard_stream_sink(StandardStream stream);

// The size of the blocks in which the listing is written to standard output.
// Where it is a pipe whose buffer the system lets the program enlarge, the
// buffer is enlarged first and the blocks are larger, so that the program
// waits less often for the reader; elsewhere it is the writer's default.
std::size_t standard_output_block_size();

} // namespace cfgshow
