#include "driver/file_source.h"
#include "driver/run.h"

#include <cstddef>
#include <span>
#include <unistd.h>

int main(int argc, char** argv)
{
    cfgshow::DescriptorSink out_sink(STDOUT_FILENO);
    cfgshow::DescriptorSink err_sink(STDERR_FILENO);
    // Blocks of 64 KiB fit a pipe's default capacity whole, so a write to a
    // reader that keeps up returns at once and never waits for it.
    cfgshow::TextWriter out(out_sink, std::size_t{1} << 16U);
    cfgshow::TextWriter err(err_sink, std::size_t{1} << 12U);
    const std::span<const char* const> names(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    return cfgshow::run(names, out, err);
}
