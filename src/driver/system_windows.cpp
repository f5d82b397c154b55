// The program's files and standard streams on Windows.

#include "driver/system.h"
#include "format/uninitialized_buffer.h"
#include "output/crlf_sink.h"
#include "output/terminal_sink.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace cfgshow {

namespace {

// One call of ReadFile or WriteFile moves at most this many bytes.
constexpr std::size_t largest_transfer = std::size_t{1} << 30U;

// A name in UTF-16 and ended by a NUL, or null where its memory cannot be
// had; one that cannot be converted is empty, and opens no file.
Buffer<wchar_t> wide_from_utf8(const char* text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    Buffer<wchar_t> wide = buffer_or_null<wchar_t>(length > 0 ? static_cast<std::size_t>(length) : 1);
    if (wide) {
        wide[0] = L'\0';
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.get(), length);
    }
    return wide;
}

// The error number that strerror() describes, for the failures a read of a
// file or a write of standard output meets.
int error_number(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_ACCESS_DENIED: return EACCES;
    default: return EIO;
    }
}

class WindowsFile final : public InputFile, public HadByMalloc {
public:
    WindowsFile() = default;
    WindowsFile(const WindowsFile&) = delete;
    WindowsFile& operator=(const WindowsFile&) = delete;
    WindowsFile(WindowsFile&&) = delete;
    WindowsFile& operator=(WindowsFile&&) = delete;
    ~WindowsFile() override
    {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }

    // Opens the file of a name in UTF-16 for reading; false when it cannot be
    // opened. A directory cannot be opened as a file here, unlike on POSIX
    // systems.
    bool open(const wchar_t* name)
    {
        handle_ = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            return false;
        }
        const DWORD type = GetFileType(handle_);
        can_seek_ = type != FILE_TYPE_PIPE && type != FILE_TYPE_CHAR;
        return true;
    }

    [[nodiscard]] bool can_seek() const override { return can_seek_; }

    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override
    {
        return read_fully(into, [&](std::span<std::uint8_t> rest, std::size_t done) {
            const std::uint64_t at = offset + done;
            // Windows gives the offset of a read its place in a union.
            OVERLAPPED position{};
            position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFU); // NOLINT(cppcoreguidelines-pro-type-union-access)
            position.OffsetHigh = static_cast<DWORD>(at >> 32U);    // NOLINT(cppcoreguidelines-pro-type-union-access)
            return read(rest, &position);
        });
    }

    std::size_t read_next(std::span<std::uint8_t> into) override { return read(into, nullptr); }

    std::optional<std::uint64_t> size() override
    {
        LARGE_INTEGER size{};
        if (GetFileSizeEx(handle_, &size) == 0 || size.QuadPart < 0) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    [[nodiscard]] int read_error() const override { return read_error_; }

private:
    // The bytes one ReadFile gave, at `position` when it is given; 0 at the
    // end of the file or of the pipe, or on an error, whose number is kept
    // when it is the first. A read at or past the end of a file fails with
    // ERROR_HANDLE_EOF, and one from a pipe whose writer has closed it with
    // ERROR_BROKEN_PIPE: both are its end.
    std::size_t read(std::span<std::uint8_t> into, OVERLAPPED* position)
    {
        DWORD got = 0;
        const auto asked = static_cast<DWORD>(std::min(into.size(), largest_transfer));
        if (ReadFile(handle_, into.data(), asked, &got, position) == 0) {
            const DWORD error = GetLastError();
            if (error != ERROR_HANDLE_EOF && error != ERROR_BROKEN_PIPE && read_error_ == 0) {
                read_error_ = error_number(error);
            }
            return 0;
        }
        return got;
    }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool can_seek_ = true;
    int read_error_ = 0;
};

class HandleSink final : public OutputSink {
public:
    explicit HandleSink(HANDLE handle) : handle_(handle) {}

    int write(std::string_view text) override
    {
        while (!text.empty()) {
            DWORD wrote = 0;
            const auto size = static_cast<DWORD>(std::min(text.size(), largest_transfer));
            if (WriteFile(handle_, text.data(), size, &wrote, nullptr) == 0) {
                return error_number(GetLastError());
            }
            text.remove_prefix(wrote);
        }
        return 0;
    }

private:
    HANDLE handle_;
};

// A standard stream with its lines ended by CR LF, as Windows' text files are.
// Standard output on a console is shown as on a terminal, escaped before
// its lines are ended, so that a line end is never taken for a CR to escape.
class WindowsStream final : public OutputSink {
public:
    WindowsStream(HANDLE handle, bool escaped_on_console)
        : handle_sink_(handle),
          on_console_(escaped_on_console && is_console(handle))
    {
    }

    int write(std::string_view text) override
    {
        return on_console_ ? on_console_sink_.write(text) : line_ends_.write(text);
    }

private:
    static bool is_console(HANDLE handle)
    {
        DWORD mode = 0;
        return GetConsoleMode(handle, &mode) != 0;
    }

    HandleSink handle_sink_;
    CrLfSink line_ends_{handle_sink_};
    TerminalSink on_console_sink_{line_ends_};
    bool on_console_;
};

} // namespace

std::unique_ptr<InputFile> open_system_file(const char* name)
{
    // Had before the file is opened, so that memory that cannot be had for
    // it leaves no file open.
    std::unique_ptr<WindowsFile> file(new WindowsFile);
    const Buffer<wchar_t> wide = wide_from_utf8(name);
    if (!file || !wide || !file->open(wide.get())) {
        return nullptr;
    }
    return file;
}

OutputSink& standard_stream_sink(StandardStream stream)
{
    static WindowsStream output(GetStdHandle(STD_OUTPUT_HANDLE), true);
    static WindowsStream error(GetStdHandle(STD_ERROR_HANDLE), false);
    return stream == StandardStream::output ? output : error;
}

std::size_t standard_output_block_size() { return TextWriter::default_capacity; }

} // namespace cfgshow
