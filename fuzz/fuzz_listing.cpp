// libFuzzer entry point: every input is taken as a compiled control file.

#include "one_input.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    cfgshow::list_one_input({data, size});
    return 0;
}
