#pragma once

// What the program takes from the operating system: its files and its
// standard streams. system_posix.cpp and system_windows.cpp implement this
// for the two families of systems; the build takes one of them, and nothing
// else in the program includes a header of the system.

#include "driver/input_file.h"
#include "output/text_writer.h"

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

} // namespace cfgshow
