// The entry point on Windows, where the command line arrives in UTF-16: each
// name is handed on in UTF-8, as the rest of the program takes names, so that
// a name outside the ANSI code page still opens and is shown as it is.

#include "driver/run.h"
#include "format/uninitialized_buffer.h"

#include <windows.h>

#include <cstddef>

namespace {

// The bytes of a name in UTF-8 with the NUL that ends it, written to `into`
// when that is given; 1 for a name that cannot be converted, which is then
// empty.
std::size_t utf8_from_wide(const wchar_t* wide, char* into, std::size_t room)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, into, static_cast<int>(room), nullptr, nullptr);
    if (length <= 0) {
        if (into != nullptr) {
            into[0] = '\0';
        }
        return 1;
    }
    return static_cast<std::size_t>(length);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // All names in one block, had as run_program has its buffers: without
    // memory for them, nothing can be done. Both blocks have room for one
    // more than they need, so that a run without names, which writes the
    // usage, never asks std::malloc for 0 bytes, for which it may give null.
    const auto count = static_cast<std::size_t>(argc > 1 ? argc - 1 : 0);
    std::size_t total = 1;
    for (std::size_t i = 0; i < count; ++i) {
        total += utf8_from_wide(argv[i + 1], nullptr, 0);
    }
    const cfgshow::Buffer<char> text = cfgshow::buffer_or_null<char>(total);
    const cfgshow::Buffer<const char*> names = cfgshow::buffer_or_null<const char*>(count + 1);
    if (!text || !names) {
        return 1;
    }
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        names[i] = text.get() + used;
        used += utf8_from_wide(argv[i + 1], text.get() + used, total - used);
    }
    return cfgshow::run_program({names.get(), count});
}
