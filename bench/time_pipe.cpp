// Times two commands in alternation, each with its standard output read
// through a pipe and thrown away, as a shell pipeline would read it.
//
//   time_pipe [--null] RUNS COMMAND_A... -- COMMAND_B...
//
// With --null their standard output is /dev/null instead, which costs the
// writer nothing, and the output bytes are counted in one run of each through
// a pipe.
//
// After one untimed run of each (to warm the page cache), runs A and B RUNS
// times each, in the order A B, B A, A B, ... so that a drift of the machine
// weighs on both alike. Prints one line:
//
//   MEDIAN_SECONDS_A MEDIAN_SECONDS_B OUTPUT_BYTES_A OUTPUT_BYTES_B
//
// The wall time of a run is from the spawn to the end of its output and its
// exit. A command that fails ends the benchmark.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <span>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    double seconds = 0;
    std::size_t bytes = 0;
};

double now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

Outcome run_once(std::span<char*> command, bool to_null)
{
    static std::vector<char> sink(std::size_t{1} << 20U);
    std::vector<char*> argv(command.begin(), command.end());
    argv.push_back(nullptr);

    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        std::perror("time_pipe: pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (to_null) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    }
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const double start = now();
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    if (error != 0) {
        errno = error;
        std::perror(argv[0]);
        std::exit(1);
    }
    Outcome outcome;
    for (;;) {
        const ssize_t got = read(pipe_ends[0], sink.data(), sink.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        outcome.bytes += static_cast<std::size_t>(got);
    }
    int status = 0;
    waitpid(child, &status, 0);
    outcome.seconds = now() - start;
    close(pipe_ends[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "time_pipe: %s failed\n", argv[0]);
        std::exit(1);
    }
    return outcome;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::span<char*> args(argv, static_cast<std::size_t>(argc));
    const bool to_null = args.size() > 1 && std::string_view(args[1]) == "--null";
    if (to_null) {
        args = args.subspan(1);
    }
    const auto separator =
        std::find_if(args.begin(), args.end(), [](const char* arg) { return std::string_view(arg) == "--"; });
    const int runs = args.size() > 1 ? std::atoi(args[1]) : 0;
    if (runs < 1 || separator == args.end() || separator - args.begin() < 3 || separator + 1 == args.end()) {
        std::fputs("usage: time_pipe [--null] RUNS COMMAND_A... -- COMMAND_B...\n", stderr);
        return 2;
    }
    const std::span<char*> command_a(args.begin() + 2, separator);
    const std::span<char*> command_b(separator + 1, args.end());

    const std::size_t bytes_a = run_once(command_a, false).bytes;
    const std::size_t bytes_b = run_once(command_b, false).bytes;
    std::vector<double> times_a;
    std::vector<double> times_b;
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            times_a.push_back(run_once(command_a, to_null).seconds);
            times_b.push_back(run_once(command_b, to_null).seconds);
        } else {
            times_b.push_back(run_once(command_b, to_null).seconds);
            times_a.push_back(run_once(command_a, to_null).seconds);
        }
    }
    std::printf("%.9f %.9f %zu %zu\n", median(times_a), median(times_b), bytes_a, bytes_b);
    return 0;
}
