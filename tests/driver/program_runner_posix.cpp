// The program runner on POSIX systems: fork, the standard streams set up in
// the child, exec through the cross build's emulator when there is one.

#include "driver/program_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>
#endif

namespace cfgshow::test {

namespace {

// Writes all of `bytes`, or as much as the reader takes before it goes.
void write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

// Makes `fd` the descriptor `target` of the child, or ends the child. A
// descriptor opened for the purpose is closed once it has been placed.
void place(int fd, int target)
{
    if (fd < 0 || ::dup2(fd, target) < 0) {
        ::_exit(127);
    }
    if (fd > STDERR_FILENO) {
        ::close(fd);
    }
}

// The file that execvp() would run for `program`, found on the tests' PATH,
// for execve(), which takes no PATH but the environment it is given.
std::string found_on_path(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (program.find('/') != std::string::npos || path == nullptr) {
        return program;
    }
    for (std::string_view rest = path; !rest.empty();) {
        const std::string_view folder = rest.substr(0, rest.find(':'));
        rest.remove_prefix(std::min(rest.size(), folder.size() + 1));
        const std::string candidate = std::string(folder.empty() ? "." : folder) + '/' + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return program;
}

} // namespace

ProgramRun run_program(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                       const RunOptions& options)
{
    // A reader that goes before it has taken all of its input must not end
    // the tests; the child gets the default action back.
    std::signal(SIGPIPE, SIG_IGN);

    const CapturedStreams streams = captured_streams(directory, options);

    std::vector<std::string> command{CFGSHOW_EMULATOR};
    command.emplace_back(CFGSHOW_BINARY);
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string executable = options.environment ? found_on_path(command.front()) : command.front();
    std::vector<std::string> environment = options.environment.value_or(std::vector<std::string>{});
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    int stdin_pipe[2] = {-1, -1};
    int stdout_pipe[2] = {-1, -1};
    if ((options.stdin_bytes && ::pipe(stdin_pipe) != 0) || (options.stdout_pipe_bytes && ::pipe(stdout_pipe) != 0)) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    int terminal = -1;
    int terminal_side = -1;
    if (options.stdout_terminal) {
        termios settings{};
        if (::openpty(&terminal, &terminal_side, nullptr, nullptr, nullptr) != 0 ||
            ::tcgetattr(terminal_side, &settings) != 0) {
            ADD_FAILURE() << "openpty: " << std::strerror(errno);
            return {};
        }
        // What the program writes, not what the terminal makes of it.
        settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        ::tcsetattr(terminal_side, TCSANOW, &settings);
    }

    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        for (const int fd : {stdin_pipe[1], stdout_pipe[0], terminal}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        if (options.stdout_terminal) {
            place(terminal_side, STDOUT_FILENO);
        } else if (options.stdout_pipe_bytes) {
            place(stdout_pipe[1], STDOUT_FILENO);
        } else {
            place(::open(streams.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        }
        place(options.stderr_to_stdout ? STDOUT_FILENO
                                       : ::open(streams.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
              STDERR_FILENO);
        // Standard input last, so that no descriptor opened above takes the
        // place of a closed one.
        if (options.stdin_closed) {
            ::close(STDIN_FILENO);
        } else if (options.stdin_bytes) {
            place(stdin_pipe[0], STDIN_FILENO);
        } else if (!options.stdin_path.empty()) {
            place(::open(options.stdin_path.c_str(), O_RDONLY), STDIN_FILENO);
        }
        if (::chdir(directory.c_str()) != 0) {
            ::_exit(127);
        }
        if (options.environment) {
            ::execve(executable.c_str(), argv.data(), envp.data());
        } else {
            ::execvp(argv[0], argv.data());
        }
        ::_exit(127);
    }

    if (options.stdin_bytes) {
        ::close(stdin_pipe[0]);
        write_all(stdin_pipe[1], *options.stdin_bytes);
        ::close(stdin_pipe[1]);
    }
    std::string taken;
    if (options.stdout_pipe_bytes) {
        ::close(stdout_pipe[1]);
        taken.assign(*options.stdout_pipe_bytes, '\0');
        std::size_t done = 0;
        while (done < taken.size()) {
            const ssize_t got = ::read(stdout_pipe[0], taken.data() + done, taken.size() - done);
            if (got <= 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        ::close(stdout_pipe[0]);
        taken.resize(done);
    }
    if (options.stdout_terminal) {
        // Read until the program has closed its side, which Linux tells by
        // EIO rather than by an end.
        ::close(terminal_side);
        std::array<char, 4096> block{};
        for (;;) {
            const ssize_t got = ::read(terminal, block.data(), block.size());
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            taken.append(block.data(), static_cast<std::size_t>(got));
        }
        ::close(terminal);
    }

    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);

    ProgramRun run;
    run.out = std::move(taken);
    run.peak_memory_kib = static_cast<std::int64_t>(usage.ru_maxrss) * CFGSHOW_MAXRSS_UNIT / 1024;
    if (WIFEXITED(status)) {
        run.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    read_captured(run, options, streams);
    return run;
}

// The FIFO is fed by a process of its own, not by a thread: a program that
// forks while another of its threads runs is a weak spot of user-mode
// emulators such as qemu-user, whose child can then hang for good. The
// feeder waits in open() for a reader and is killed when the pipe goes,
// whether or not anybody came.
struct FedPipe::Feeder {
    std::string name;
    pid_t process = -1;
};

FedPipe::FedPipe(const std::filesystem::path& directory, std::string bytes) : feeder_(std::make_unique<Feeder>())
{
    std::signal(SIGPIPE, SIG_IGN);
    static std::atomic<int> pipes{0};
    feeder_->name = (directory / ("fed-pipe-" + std::to_string(++pipes))).string();
    if (::mkfifo(feeder_->name.c_str(), 0600) != 0) {
        ADD_FAILURE() << "mkfifo " << feeder_->name << ": " << std::strerror(errno);
        return;
    }
    feeder_->process = ::fork();
    if (feeder_->process == 0) {
        const int fd = ::open(feeder_->name.c_str(), O_WRONLY);
        if (fd >= 0) {
            write_all(fd, bytes);
        }
        ::_exit(0);
    }
    if (feeder_->process < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
    }
}

FedPipe::~FedPipe()
{
    if (feeder_->process > 0) {
        ::kill(feeder_->process, SIGKILL);
        int status = 0;
        while (::waitpid(feeder_->process, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::unlink(feeder_->name.c_str());
}

const std::string& FedPipe::name() const { return feeder_->name; }

} // namespace cfgshow::test
