/*
 * Reads and writes directly through POSIX descriptors. A FileSource holds its descriptor from
 * construction until close() or destruction, and each read names its own offset, so no file
 * position is shared between reads. Both directions repeat a call that a signal interrupted and go
 * on after one that moved only part of the bytes.
 */
#include "driver/file_source.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cfgshow {

// open() is variadic only for the mode of a file it creates, which is never passed here.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
FileSource::FileSource(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {}

FileSource::~FileSource() { close(); }

void FileSource::close()
{
    // A descriptor of -1 means closed or never opened, so closing twice cannot hit a number the
    // system has since reused.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::size_t FileSource::read_at(std::uint64_t offset, std::span<std::uint8_t> into)
{
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got = ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::optional<std::uint64_t> FileSource::size()
{
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

int DescriptorSink::write(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t wrote = ::write(fd_, text.data(), text.size());
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // If 4 of 10 bytes were taken, the next turn offers the other 6.
        text.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return 0;
}

} // namespace cfgshow
