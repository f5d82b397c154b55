#include "driver/run.h"

#include "driver/banner.h"
#include "driver/check_file.h"
#include "driver/diagnostics.h"
#include "driver/system.h"
#include "format/byte_stream.h"
#include "format/uninitialized_buffer.h"

#include <cerrno>
#include <cstdint>
#include <new>
#include <span>

namespace cfgshow {

std::span<const char* const> command_line_names(int argc, const char* const* argv)
{
    if (argc <= 1) {
        return {};
    }
    return {argv + 1, static_cast<std::size_t>(argc - 1)};
}

namespace {

// Memory that cannot be had for one file fails that file alone, and the run
// goes on with the next. The program's own files and buffers say so by value
// (buffer_or_null); files opened in the way of the C++ library, as those of
// the web page and of the tests are, say so by throwing std::bad_alloc, which
// is caught here, between two files, where unwinding has closed the file and
// freed what was had for it. Either comes before anything of the file is
// written, since the listing itself takes no memory beyond its read buffer.
FileResult list_named_file(const OpenInput& open, const char* name, TextWriter& out,
                           std::span<std::uint8_t> read_buffer)
{
    try {
        return open_and_list(open, name, out, read_buffer);
    } catch (const std::bad_alloc&) {
        return {.outcome = Outcome::out_of_memory, .cut = {}};
    }
}

} // namespace

int run(std::span<const char* const> names, const OpenInput& open, TextWriter& out, TextWriter& err)
{
    write_banner(err);
    if (names.empty()) {
        write_usage(err);
        err.flush();
        return 1;
    }
    // The banner goes out before the first listing, also where both streams
    // go to the same file.
    err.flush();
    // Had once and read through for every file, as the writers' buffers are,
    // so that memory in which one file is listed lists any number: a buffer
    // had anew for each may find the memory of the last one no longer there
    // for it (glibc, once it has given a block of this size back to the
    // system, takes the next from a heap that a cap on memory may keep from
    // growing). Where it cannot be had, each file fails for want of memory.
    const Buffer<std::uint8_t> read_buffer = buffer_or_null<std::uint8_t>(ByteStream::default_capacity);
    const std::span<std::uint8_t> reading =
        read_buffer ? std::span(read_buffer.get(), ByteStream::default_capacity) : std::span<std::uint8_t>{};

    int status = 0;
    for (const char* name : names) {
        // The file is opened by the name as given; the listing and the
        // diagnostics show it as put_shown_name does.
        const FileResult result = list_named_file(open, name, out, reading);
        // The listing goes out before its diagnostics, so that the two keep
        // their order where they share a terminal.
        if (!out.flush()) {
            // A failed write ends the run: nothing after it could reach the
            // reader either. A reader that has gone away is told nothing, as
            // SIGPIPE ends a program on POSIX systems without a word.
            if (out.error() != EPIPE) {
                report_output_error(err, out.error());
                err.flush();
            }
            return 1;
        }
        report_result(err, name, result);
        err.flush();
        if (!result.listed_whole()) {
            status = 1;
        }
    }
    return status;
}

int run_program(std::span<const char* const> names)
{
    // The buffers of both streams are had before the first file, so that a
    // file for which memory runs out can still be reported. Without them
    // nothing can be written, and the run fails without a word.
    TextWriter out(standard_stream_sink(StandardStream::output), standard_output_block_size(), std::nothrow);
    // Diagnostics are few, and flushed after each file.
    TextWriter err(standard_stream_sink(StandardStream::error), std::size_t{1} << 12U, std::nothrow);
    if (!out.has_buffer() || !err.has_buffer()) {
        return 1;
    }
    return run(names, open_system_file, out, err);
}

} // namespace cfgshow
