// Writes the bundled example: a small compiled control file in which every
// kind of statement appears.
//
//   make_example OUTPUT

#include "fixture/example_file.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_example OUTPUT\n", stderr);
        return 2;
    }
    if (!cfgshow::fixture::save_bytes(argv[1], cfgshow::fixture::example_file().build().bytes)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
