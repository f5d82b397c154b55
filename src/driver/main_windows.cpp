// The entry point on Windows, where the command line arrives in UTF-16: each
// name is handed on in UTF-8, as the rest of the program takes names, so that
// a name outside the ANSI code page still opens and is shown as it is.

#include "driver/run.h"

#include <windows.h>

#include <new>
#include <string>
#include <vector>

namespace {

std::string utf8_from_wide(const wchar_t* wide)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.pop_back(); // the NUL that ends it
    return text;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> names;
    std::vector<const char*> pointers;
    // As in run_program: without memory for the names, nothing can be done.
    try {
        names.reserve(static_cast<std::size_t>(argc));
        for (int i = 1; i < argc; ++i) {
            names.push_back(utf8_from_wide(argv[i]));
        }
        pointers.reserve(names.size());
    } catch (const std::bad_alloc&) {
        return 1;
    }
    for (const std::string& name : names) {
        pointers.push_back(name.c_str());
    }
    return cfgshow::run_program(pointers);
}
