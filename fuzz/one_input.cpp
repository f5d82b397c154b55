/*
 * Runs a file's bytes through the checks, listing and diagnostics with all output held in memory,
 * then compares two such runs that differ only in read buffer size. Disagreement aborts, which
 * libFuzzer reports as a crash.
 */
#include "one_input.h"

#include "driver/diagnostics.h"
#include "format/byte_source.h"
#include "output/string_sink.h"

#include <cstdlib>

namespace cfgshow {

Listed list_in_memory(std::span<const std::uint8_t> bytes, std::string_view name, std::size_t read_buffer)
{
    MemorySource source(bytes);
    StringSink out_sink;
    StringSink err_sink;
    TextWriter out(out_sink);
    TextWriter err(err_sink);
    const FileResult result = check_and_list(source, name, out, read_buffer);
    report_result(err, name, result);
    // The writers buffer their output, so both must be flushed before the sinks' text is taken.
    out.flush();
    err.flush();
    return {.text = out_sink.text(), .diagnostics = err_sink.text(), .result = result};
}

void list_one_input(std::span<const std::uint8_t> bytes)
{
    // One byte of buffer exposes results that depend on where a read happens to end.
    const Listed small = list_in_memory(bytes, "FUZZ.SYS", 1);
    const Listed large = list_in_memory(bytes, "FUZZ.SYS");
    if (small.text != large.text || small.diagnostics != large.diagnostics ||
        small.result.outcome != large.result.outcome || small.result.cut != large.result.cut) {
        std::abort();
    }
    // A listing that passed its checks always ends with its closing newlines.
    if ((large.result.outcome == Outcome::listed || large.result.outcome == Outcome::tables_cut) &&
        !large.text.ends_with("\n\n\n")) {
        std::abort();
    }
}

} // namespace cfgshow
