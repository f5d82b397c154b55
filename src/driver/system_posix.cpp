// The program's files and standard streams on POSIX systems.

// Offsets and sizes of 64 bits also where the system's default is 32, as on
// 32-bit Linux; must come before the first header of the system.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cppcoreguidelines-macro-usage): the system reads this macro
#define _FILE_OFFSET_BITS 64

#include "driver/file_size.h"
#include "driver/pipe_blocks.h"
#include "driver/system.h"
#include "output/terminal_sink.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace cfgshow {

static_assert(sizeof(off_t) >= sizeof(std::int64_t), "large-file support is missing");

namespace {

class PosixFile final : public InputFile, public HadByMalloc {
public:
    PosixFile() = default;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    PosixFile(PosixFile&&) = delete;
    PosixFile& operator=(PosixFile&&) = delete;
    ~PosixFile() override
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    // Opens the named file for reading; false when it cannot be opened.
    bool open(const char* name)
    {
        // open() is variadic only for the mode of a file it creates, which is never passed here.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
        fd_ = ::open(name, O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            return false;
        }
        struct stat status {};
        // A file whose kind cannot be told is taken for a regular one, so that
        // the size check reports it. A block device is read as the file it
        // holds, at any offset.
        const bool told = ::fstat(fd_, &status) == 0;
        block_device_ = told && S_ISBLK(status.st_mode);
        can_seek_ = !told || S_ISREG(status.st_mode) || block_device_;
        return true;
    }

    [[nodiscard]] bool can_seek() const override { return can_seek_; }

    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override
    {
        return read_fully(into, [&](std::span<std::uint8_t> rest, std::size_t done) {
            const std::uint64_t at = offset + done;
            if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
                return std::size_t{0};
            }
            return read_or_note([&] { return ::pread(fd_, rest.data(), rest.size(), static_cast<off_t>(at)); });
        });
    }

    std::size_t read_next(std::span<std::uint8_t> into) override
    {
        return read_or_note([&] { return ::read(fd_, into.data(), into.size()); });
    }

    std::optional<std::uint64_t> size() override
    {
        struct stat status {};
        if (::fstat(fd_, &status) != 0) {
            return std::nullopt;
        }
        // Reads are made with pread(), which the offset of the file does not move.
        return size_of_open_file(block_device_, status.st_size, [this] { return ::lseek(fd_, 0, SEEK_END); });
    }

    [[nodiscard]] int read_error() const override { return read_error_; }

private:
    // The bytes one read gave, 0 at the end or on an error, whose number is
    // kept when it is the first; a read that a signal broke off is made again.
    template <typename Read>
    std::size_t read_or_note(Read read)
    {
        ssize_t got = 0;
        do {
            got = read();
        } while (got < 0 && errno == EINTR);
        if (got < 0 && read_error_ == 0) {
            read_error_ = errno;
        }
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }

    int fd_ = -1;
    bool can_seek_ = true;
    bool block_device_ = false;
    int read_error_ = 0;
};

class DescriptorSink final : public OutputSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}

    int write(std::string_view text) override
    {
        while (!text.empty()) {
            const ssize_t wrote = ::write(fd_, text.data(), text.size());
            if (wrote < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            text.remove_prefix(static_cast<std::size_t>(wrote));
        }
        return 0;
    }

private:
    int fd_;
};

#ifdef F_SETPIPE_SZ
// The most that the system lets a program without privileges enlarge a pipe
// to, or nothing when it does not say.
std::optional<std::size_t> pipe_size_limit()
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): no mode is passed
    const int fd = ::open("/proc/sys/fs/pipe-max-size", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::array<char, 24> text{};
    const ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (got <= 0) {
        return std::nullopt;
    }
    return pipe_size_limit_of(std::string_view(text.data(), static_cast<std::size_t>(got)));
}
#endif

} // namespace

std::unique_ptr<InputFile> open_system_file(const char* name)
{
    // Had before the file is opened, so that memory that cannot be had for
    // it leaves no file open.
    std::unique_ptr<PosixFile> file(new PosixFile);
    if (!file || !file->open(name)) {
        return nullptr;
    }
    return file;
}

namespace {

bool output_is_terminal()
{
#ifdef __EMSCRIPTEN__
    // Under node, emscripten's own console device answers isatty for every
    // standard stream, a file or a pipe too: node knows what it really is.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg,hicpp-vararg): emscripten's call into JavaScript
    return EM_ASM_INT({ return require('tty').isatty(1) ? 1 : 0; }) == 1;
#else
    return ::isatty(STDOUT_FILENO) == 1;
#endif
}

} // namespace

OutputSink& standard_stream_sink(StandardStream stream)
{
    static DescriptorSink output(STDOUT_FILENO);
    static DescriptorSink error(STDERR_FILENO);
    static TerminalSink terminal(output);
    static const bool on_terminal = output_is_terminal();
    if (stream == StandardStream::error) {
        return error;
    }
    if (on_terminal) {
        return terminal;
    }
    return output;
}

std::size_t standard_output_block_size()
{
#ifdef F_SETPIPE_SZ
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) != 0 || !S_ISFIFO(status.st_mode)) {
        return TextWriter::default_capacity;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): fcntl takes its argument so
    const int pipe_size = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
    return pipe_block_size(pipe_size, pipe_size_limit(), [](int asked) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): fcntl takes its argument so
        return ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, asked);
    });
#else
    return TextWriter::default_capacity;
#endif
}

} // namespace cfgshow
