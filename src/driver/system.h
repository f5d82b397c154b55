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
#include <cstdlib>
#include <memory>

namespace cfgshow {

// A base of the system's file classes, through which `new` gives null where
// their memory cannot be had, rather than throw: they are had with
// std::malloc, as buffer_or_null has the program's buffers, and for its
// reason.
class HadByMalloc {
public:
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): see buffer_or_null
    static void* operator new(std::size_t size) noexcept { return std::malloc(size); }
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): see buffer_or_null
    static void operator delete(void* memory) noexcept { std::free(memory); }
};

// Opens a named file for reading, in binary mode: no byte is translated.
// Names are UTF-8. Where the little memory that an open file takes cannot be
// had, the file cannot be opened, as where the system has none for it.
std::unique_ptr<InputFile> open_system_file(const char* name);

enum class StandardStream : std::uint8_t { output, error };

// Writes to standard output or standard error in the system's text-file
// convention for the ends of lines. Standard output on a terminal (a console
// on Windows) escapes what would command it, as TerminalSink does; to a file
// or a pipe it is written as it is. Each is one object of the program's own,
// had without memory from the heap.
OutputSink& standard_stream_sink(StandardStream stream);

// The size of the blocks in which the listing is written to standard output.
// Where it is a pipe whose buffer the system lets the program enlarge, the
// buffer is enlarged first and the blocks are larger, so that the program
// waits less often for the reader; elsewhere it is the writer's default.
std::size_t standard_output_block_size();

} // namespace cfgshow
