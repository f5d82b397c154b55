#pragma once

// Where the bytes of a compiled file come from: an open file for the program,
// a block of memory for the tests and the fuzzer. Everything above this layer
// is shared by both.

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
    // fewer than asked means the data ended there or could not be read.
    virtual std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) = 0;

    // The size of the data in bytes, or nothing when it cannot be told.
    virtual std::optional<std::uint64_t> size() = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override;
    std::optional<std::uint64_t> size() override { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace cfgshow
