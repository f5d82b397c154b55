#pragma once

// Where the bytes of a compiled file come from: an open file that can seek,
// or a block of memory, which holds input that cannot seek (a pipe, read
// whole first), the file that the web page is handed, and the files of the
// tests and the fuzzer. Everything above this layer is shared by all.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace cfgshow {

class ByteSource {
public:
    ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    ByteSource(ByteSource&&) = delete;
    ByteSource& operator=(ByteSource&&) = delete;
    virtual ~ByteSource() = default;

    // Copies bytes from `offset` on into `into` and returns how many it copied;
    // fewer than asked means the data ended there or could not be read, which
    // read_error() tells apart.
    virtual std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) = 0;

    // The system's error number of the first read that failed, rather than
    // found the end of the data; 0 while none has. Bytes in memory never fail.
    [[nodiscard]] virtual int read_error() const { return 0; }

    // The size of the data in bytes, or nothing when it cannot be told.
    virtual std::optional<std::uint64_t> size() = 0;

    // All the bytes, where they are all in memory already and stay there for
    // as long as the source lives, so that they are read where they lie
    // rather than copied; nothing otherwise.
    [[nodiscard]] virtual std::optional<std::span<const std::uint8_t>> in_memory() const { return std::nullopt; }
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override;
    std::optional<std::uint64_t> size() override { return bytes_.size(); }
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> in_memory() const override { return bytes_; }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace cfgshow
