// The entry point wherever the command line arrives as bytes: every system
// but Windows (main_windows.cpp).

#include "driver/run.h"

#include <cstddef>
#include <span>

int main(int argc, char** argv)
{
    return cfgshow::run_program(
        std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
}
