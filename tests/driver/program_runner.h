#pragma once

// Runs the built cfgshow binary with its standard streams captured, for the
// end-to-end tests of the command line. program_runner_posix.cpp and
// program_runner_windows.cpp implement it for the two families of systems.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfgshow::test {

struct RunOptions {
    // Standard output goes to this file instead of being captured.
    std::filesystem::path stdout_path;
    // Standard error goes where standard output goes, as with 2>&1.
    bool stderr_to_stdout = false;
    // Standard output is a pipe of which this many bytes are read, and kept
    // as the run's `out`, before the reader closes it.
    std::optional<std::size_t> stdout_pipe_bytes;

    // Standard output is a terminal, on POSIX systems only: the program's
    // bytes are kept as the run's `out` as they reach it, without the
    // terminal's own translation of a newline to CR LF.
    bool stdout_terminal = false;

    // Standard input, on POSIX systems only: these bytes through a pipe, or
    // this file, or no descriptor 0 at all.
    std::optional<std::string> stdin_bytes;
    std::filesystem::path stdin_path;
    bool stdin_closed = false;

    // The program's whole environment, its strings as given, on POSIX
    // systems only; the tests' own where not given.
    std::optional<std::vector<std::string>> environment;
};

struct ProgramRun {
    std::string out;
    std::string err;
    int exit_status = -1; // -1 when the program ended on a signal
    int signal = 0;
    // The largest resident set the program had, when the system tells.
    std::optional<std::int64_t> peak_memory_kib;
};

// Runs the program in `directory` with `arguments`.
ProgramRun run_program(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                       const RunOptions& options = {});

// A pipe with a name, which a program can open as a file but not seek in: a
// FIFO on POSIX systems, a named pipe on Windows. Whoever opens it first gets
// `bytes`, then its end.
class FedPipe {
public:
    FedPipe(const std::filesystem::path& directory, std::string bytes);
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;
    FedPipe(FedPipe&&) = delete;
    FedPipe& operator=(FedPipe&&) = delete;
    ~FedPipe();

    [[nodiscard]] const std::string& name() const;

private:
    struct Feeder;
    std::unique_ptr<Feeder> feeder_;
};

// For the two forms of run_program: the files that standard output and
// standard error go to when they are captured, and their reading afterwards.
struct CapturedStreams {
    std::filesystem::path out;
    std::filesystem::path err;
};
CapturedStreams captured_streams(const std::filesystem::path& directory, const RunOptions& options);
void read_captured(ProgramRun& run, const RunOptions& options, const CapturedStreams& streams);

// Text as the program writes it on this system: on Windows every newline
// byte is written as CR LF.
std::string in_text_convention(std::string_view text);

// A fresh, empty directory for one test, inside the build tree.
std::filesystem::path scratch_directory(const std::string& test_name);

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

std::string read_file(const std::filesystem::path& path);

} // namespace cfgshow::test
