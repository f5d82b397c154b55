// The I/O floor of a listing: the least any program that lists a file can
// do. Reads FILE in 128 KiB preads, as cfgshow reads it, and writes
// LISTING_BYTES bytes to standard output in 64 KiB writes, as many as the
// listing has, without looking at a byte.
//
//   io_floor FILE LISTING_BYTES
//
// The writes are spread over the reads, so that reading and writing take
// turns as they do in cfgshow.

#include "format/byte_stream.h"
#include "output/text_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The blocks cfgshow reads a file in and writes a listing to a file in.
constexpr std::uint64_t read_block = cfgshow::ByteStream::default_capacity;
constexpr std::uint64_t write_block = cfgshow::TextWriter::default_capacity;
// Static, so that the program needs no more than the C library and starts as
// fast as a program can.
char buffer[read_block];

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: io_floor FILE LISTING_BYTES\n", stderr);
        return 2;
    }
    const int input = open(argv[1], O_RDONLY);
    if (input < 0) {
        std::perror(argv[1]);
        return 1;
    }
    const std::uint64_t listing_bytes = std::strtoull(argv[2], nullptr, 10);
    const auto input_bytes = static_cast<std::uint64_t>(lseek(input, 0, SEEK_END));

    std::uint64_t read_so_far = 0;
    std::uint64_t written = 0;
    for (;;) {
        const ssize_t got = pread(input, buffer, read_block, static_cast<off_t>(read_so_far));
        if (got <= 0) {
            break;
        }
        read_so_far += static_cast<std::uint64_t>(got);
        const std::uint64_t due = listing_bytes * read_so_far / input_bytes;
        while (written < due) {
            const std::uint64_t size = std::min(write_block, listing_bytes - written);
            if (write(STDOUT_FILENO, buffer, static_cast<std::size_t>(size)) != static_cast<ssize_t>(size)) {
                std::perror("io_floor: write");
                return 1;
            }
            written += size;
        }
    }
    return 0;
}
