#pragma once

// The program's byte source and sink on the system's files: a file opened
// for reading, and an open file descriptor for the standard streams.

#include "format/byte_source.h"
#include "listing/text_writer.h"

namespace cfgshow {

class FileSource final : public ByteSource {
public:
    // Opens `path` for reading; is_open() tells whether that worked.
    explicit FileSource(const char* path);
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    FileSource(FileSource&&) = delete;
    FileSource& operator=(FileSource&&) = delete;
    ~FileSource() override;

    [[nodiscard]] bool is_open() const { return fd_ >= 0; }
    void close();

    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override;
    std::optional<std::uint64_t> size() override;

private:
    int fd_;
};

class DescriptorSink final : public OutputSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}

    int write(std::string_view text) override;

private:
    int fd_;
};

} // namespace cfgshow
