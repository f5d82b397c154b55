// The program runner on Windows: CreateProcessW with the standard handles
// set, and named pipes for input that cannot seek.

#include "driver/program_runner.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>

#include <atomic>
#include <thread>

namespace cfgshow::test {

namespace {

std::wstring wide(std::string_view text)
{
    if (text.empty()) {
        return {};
    }
    const auto size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, converted.data(), length);
    return converted;
}

// One argument as the C runtime of the child splits its command line again.
std::wstring quoted(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are doubled only in front of a double quote.
        result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        result.push_back(c);
        backslashes = 0;
    }
    result.append(2 * backslashes, L'\\');
    result.push_back(L'"');
    return result;
}

// Handles made with these are inherited by the child.
SECURITY_ATTRIBUTES inherited{.nLength = sizeof(SECURITY_ATTRIBUTES),
                              .lpSecurityDescriptor = nullptr,
                              .bInheritHandle = TRUE};

// An inheritable handle on a file that the child writes.
HANDLE output_file(const std::filesystem::path& path)
{
    return CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

ProgramRun run_program(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                       const RunOptions& options)
{
    if (options.stdin_bytes || !options.stdin_path.empty() || options.stdin_closed) {
        ADD_FAILURE() << "Windows has no name for standard input; skip the test there";
        return {};
    }
    const CapturedStreams streams = captured_streams(directory, options);
    const std::filesystem::path program(CFGSHOW_BINARY);

    std::wstring command_line = quoted(program.wstring());
    for (const std::string& argument : arguments) {
        command_line += L' ';
        command_line += quoted(wide(argument));
    }

    HANDLE stdin_handle = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE pipe_reader = INVALID_HANDLE_VALUE;
    HANDLE stdout_handle = INVALID_HANDLE_VALUE;
    if (options.stdout_pipe_bytes) {
        if (CreatePipe(&pipe_reader, &stdout_handle, &inherited, 0) == 0) {
            ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
            return {};
        }
        SetHandleInformation(pipe_reader, HANDLE_FLAG_INHERIT, 0);
    } else {
        stdout_handle = output_file(streams.out);
    }
    HANDLE stderr_handle = options.stderr_to_stdout ? stdout_handle : output_file(streams.err);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = stdin_handle;
    startup.hStdOutput = stdout_handle;
    startup.hStdError = stderr_handle;
    PROCESS_INFORMATION process{};
    // Under wine a process started while several others start fails now and
    // then with ERROR_INTERNAL_ERROR, before any of it runs: it is started
    // again, a few times.
    BOOL started = FALSE;
    DWORD start_error = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        started = CreateProcessW(program.wstring().c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 directory.wstring().c_str(), &startup, &process);
        start_error = started == 0 ? GetLastError() : 0;
        if (start_error != ERROR_INTERNAL_ERROR) {
            break;
        }
        Sleep(50);
    }
    CloseHandle(stdin_handle);
    CloseHandle(stdout_handle);
    if (stderr_handle != stdout_handle) {
        CloseHandle(stderr_handle);
    }
    if (started == 0) {
        ADD_FAILURE() << "CreateProcessW failed: " << start_error;
        return {};
    }

    std::string taken;
    if (options.stdout_pipe_bytes) {
        taken.assign(*options.stdout_pipe_bytes, '\0');
        std::size_t done = 0;
        DWORD got = 0;
        while (done < taken.size() &&
               ReadFile(pipe_reader, taken.data() + done, static_cast<DWORD>(taken.size() - done), &got, nullptr) !=
                   0 &&
               got > 0) {
            done += got;
        }
        CloseHandle(pipe_reader);
        taken.resize(done);
    }

    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 0;
    GetExitCodeProcess(process.hProcess, &exit_code);
    PROCESS_MEMORY_COUNTERS memory{};
    const bool measured = GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory) != 0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    ProgramRun run;
    run.out = std::move(taken);
    run.exit_status = static_cast<int>(exit_code);
    // Wine reads 0 here: nothing was measured then.
    if (measured && memory.PeakWorkingSetSize > 0) {
        run.peak_memory_kib = static_cast<std::int64_t>(memory.PeakWorkingSetSize / 1024);
    }
    read_captured(run, options, streams);
    return run;
}

// The named pipe serves one client; when nobody came by the time the pipe
// goes, the feeder is let go by a client of its own that reads nothing.
struct FedPipe::Feeder {
    std::string name;
    std::string bytes;
    HANDLE pipe = INVALID_HANDLE_VALUE;
    std::atomic<bool> connected{false};
    std::thread thread;

    void feed()
    {
        const bool ok = ConnectNamedPipe(pipe, nullptr) != 0 || GetLastError() == ERROR_PIPE_CONNECTED;
        connected = true;
        std::string_view rest = bytes;
        DWORD wrote = 0;
        while (ok && !rest.empty() &&
               WriteFile(pipe, rest.data(), static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1U << 16U)), &wrote,
                         nullptr) != 0) {
            rest.remove_prefix(wrote);
        }
        // Until the reader has taken everything or gone; then the reader
        // meets the end of the pipe.
        FlushFileBuffers(pipe);
        CloseHandle(pipe);
    }
};

FedPipe::FedPipe(const std::filesystem::path& /*directory*/, std::string bytes) : feeder_(std::make_unique<Feeder>())
{
    static std::atomic<int> pipes{0};
    feeder_->name = R"(\\.\pipe\cfgshow-test-)" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++pipes);
    feeder_->bytes = std::move(bytes);
    feeder_->pipe = CreateNamedPipeW(wide(feeder_->name).c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                     1U << 16U, 0, 0, nullptr);
    if (feeder_->pipe == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "CreateNamedPipeW failed: " << GetLastError();
        return;
    }
    feeder_->thread = std::thread([feeder = feeder_.get()] { feeder->feed(); });
}

FedPipe::~FedPipe()
{
    if (feeder_->thread.joinable()) {
        if (!feeder_->connected) {
            HANDLE client = CreateFileW(wide(feeder_->name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
            if (client != INVALID_HANDLE_VALUE) {
                CloseHandle(client);
            }
        }
        feeder_->thread.join();
    }
}

const std::string& FedPipe::name() const { return feeder_->name; }

} // namespace cfgshow::test
