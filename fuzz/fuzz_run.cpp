// libFuzzer entry point of the driver: every input is taken as a whole run
// of the program, several files and an output stream (one_run.h).

#include "one_run.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    cfgshow::run_one_script({data, size});
    return 0;
}
