// The parts of the program runner that are the same on every system.

#include "driver/program_runner.h"

#include "fixture/compiled_file_builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace cfgshow::test {

// Chooses the files that a run's output goes to and reads them back once the program has ended,
// and gives tests a directory and byte-exact file access for it.
std::string in_text_convention(std::string_view text)
{
#ifdef _WIN32
    std::string converted;
    for (const char c : text) {
        // A newline that already follows a CR gets another, so "\r\n" becomes "\r\r\n".
        if (c == '\n') {
            converted += '\r';
        }
        converted += c;
    }
    return converted;
#else
    return std::string(text);
#endif
}

CapturedStreams captured_streams(const std::filesystem::path& directory, const RunOptions& options)
{
    return {.out = options.stdout_path.empty() ? directory / "stdout.txt" : options.stdout_path,
            .err = directory / "stderr.txt"};
}

void read_captured(ProgramRun& run, const RunOptions& options, const CapturedStreams& streams)
{
    // Output taken from a pipe or terminal is already in `run.out`, and reading here would
    // overwrite it.
    if (options.stdout_path.empty() && !options.stdout_pipe_bytes && !options.stdout_terminal) {
        run.out = read_file(streams.out);
    }
    if (!options.stderr_to_stdout) {
        run.err = read_file(streams.err);
    }
}

std::filesystem::path scratch_directory(const std::string& test_name)
{
    const std::filesystem::path directory = std::filesystem::path(CFGSHOW_TEST_TMPDIR) / test_name;
    // Clears what an earlier run left; two tests sharing a name would delete each other's files.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also sees a write that fails only then.
    out.close();
    ASSERT_TRUE(out.good()) << path;
}

std::string read_file(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as an empty string, without failing the test.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace cfgshow::test
