#include "driver/program_runner.h"

#include "fixture/compiled_file_builder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cfgshow::testing {

namespace {

std::string read_all(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

std::filesystem::path scratch_directory(const std::string& test_name)
{
    const std::filesystem::path directory = std::filesystem::path(CFGSHOW_TEST_TMPDIR) / test_name;
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    ASSERT_TRUE(fixture::save_bytes(path.string(), bytes)) << path;
}

ProgramRun run_program(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                       const std::string& stdout_path)
{
    const std::filesystem::path out_path =
        stdout_path.empty() ? directory / "stdout.txt" : std::filesystem::path(stdout_path);
    const std::filesystem::path err_path = directory / "stderr.txt";

    std::vector<char*> argv;
    std::string program = CFGSHOW_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
            chdir(directory.c_str()) != 0) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);

    ProgramRun run;
    run.peak_memory_kib = usage.ru_maxrss;
    if (WIFEXITED(status)) {
        run.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    if (stdout_path.empty()) {
        run.out = read_all(out_path);
    }
    run.err = read_all(err_path);
    return run;
}

} // namespace cfgshow::testing
