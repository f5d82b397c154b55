#pragma once

// A whole run of the program, as the fuzz target of the driver takes it from
// its bytes: several named files, each a regular file or input that cannot
// seek, whose reads may come short, stop or fail, and an output stream that
// may fail after some bytes.

#include "fixture/fake_files.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace cfgshow {

struct RunScript {
    struct File {
        std::string name;
        bool exists = true;
        fixture::FakeFileSetup setup;
    };

    // The error with which the output fails once it has taken
    // `output_accepted` bytes; 0 for output that never fails.
    int output_error = 0;
    std::size_t output_accepted = 0;
    // The size of the listing's buffer.
    std::size_t output_buffer = 0;
    std::vector<File> files;
};

// The bytes of a script, as one_run reads them back:
//   byte 0     bits 0-1: the output's error (none, ENOSPC, EIO, EPIPE);
//              bits 2-3: its buffer (64 KiB, 4 KiB, 1 KiB, 256 bytes)
//   bytes 1-2  the bytes the output takes before it fails (little-endian)
// then up to four files, each:
//   byte 0     bit 0: cannot seek; bit 1: its size cannot be had;
//              bit 2: cannot be opened; bit 3: reads stop at `readable`;
//              bit 4: reads that stop there fail with EIO rather than
//              finding the end
//   byte 1     the most bytes one read of input that cannot seek gives, less one
//   bytes 2-3  readable: the offset at which reads stop (little-endian)
//   byte 4     the length of the name, at most 15 (the high bits are not read)
//   the name   without NUL bytes, which a name cannot hold
//   2 bytes    the length of the file's bytes (little-endian)
//   the file's bytes, cut where the script ends
std::vector<std::uint8_t> encode_run(const RunScript& script);
RunScript decode_run(std::span<const std::uint8_t> bytes);

// Runs the script twice, as it says and again with every file that cannot
// seek made a regular file of the bytes its reads give (or, where its reads
// fail, one whose first read fails) and with output that
// never fails, and checks that the two agree as the program promises: the same
// listing, diagnostics and status, or, where the output failed, a run that
// stopped there with the listing written so far. The diagnostics are valid
// UTF-8 without a control character or one that reorders a line, whatever
// the names. A disagreement aborts.
void run_one_script(std::span<const std::uint8_t> bytes);

} // namespace cfgshow
