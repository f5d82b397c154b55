#include "one_input.h"

#include "driver/check_file.h"
#include "driver/diagnostics.h"

#include <cstdlib>

namespace cfgshow {

namespace {

struct Listed {
    FileResult result;
    std::string out;
    std::string err;
};

Listed list_through(std::span<const std::uint8_t> bytes, std::size_t read_buffer)
{
    MemorySource source(bytes);
    StringSink out_sink;
    StringSink err_sink;
    TextWriter out(out_sink);
    TextWriter err(err_sink);
    const FileResult result = check_and_list(source, "FUZZ.SYS", out, read_buffer);
    report_result(err, "FUZZ.SYS", result);
    out.flush();
    err.flush();
    return {.result = result, .out = out_sink.text(), .err = err_sink.text()};
}

} // namespace

void list_one_input(std::span<const std::uint8_t> bytes)
{
    const Listed small = list_through(bytes, 1);
    const Listed large = list_through(bytes, ByteStream::default_capacity);
    if (small.out != large.out || small.err != large.err || small.result.outcome != large.result.outcome ||
        small.result.cut != large.result.cut) {
        std::abort();
    }
    // A listing that passed its checks always ends with its closing newlines.
    if ((large.result.outcome == Outcome::listed || large.result.outcome == Outcome::tables_cut) &&
        !large.out.ends_with("\n\n\n")) {
        std::abort();
    }
}

} // namespace cfgshow
