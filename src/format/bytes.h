#pragma once

// Little-endian field access on the raw bytes of a compiled control file.
// Every record is decoded field by field through these, never by casting a
// buffer to a struct: the file is packed and its integers are little-endian
// whatever the host is.

#include "format/byte_scan.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace cfgshow {

template <std::size_t Size>
using ByteArray = std::span<const std::uint8_t, Size>;

inline std::int16_t read_i16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    const auto value = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8U));
    return static_cast<std::int16_t>(value);
}

inline std::int32_t read_i32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    const std::uint32_t value =
        static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8U) |
        (static_cast<std::uint32_t>(bytes[at + 2]) << 16U) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24U);
    return static_cast<std::int32_t>(value);
}

// The text of a fixed-width field: the bytes up to its first NUL, or the whole
// field when it holds no NUL. Nothing past the field is ever looked at.
inline std::string_view text_in(std::span<const std::uint8_t> field)
{
    return {reinterpret_cast<const char*>(field.data()), byte_scan::first_nul(field.data(), field.size())};
}

// A text field of the file held by value, so that a decoded record owns its
// texts and outlives the bytes it came from.
template <std::size_t Width>
class FixedText {
public:
    static constexpr std::size_t width = Width;

    FixedText() = default;

    // Takes the text from the first Width bytes of `field`, or from all of
    // them when it is shorter.
    static FixedText decode(std::span<const std::uint8_t> field)
    {
        FixedText text;
        // A whole field, the usual case, is copied whole: a size known when
        // compiling, which costs less than a copy of the text's own length.
        if (field.size() >= Width) {
            std::memcpy(text.chars_.data(), field.data(), Width);
            text.length_ = byte_scan::first_nul(field.data(), Width);
            return text;
        }
        const std::string_view content = text_in(field.first(std::min(field.size(), Width)));
        std::memcpy(text.chars_.data(), content.data(), content.size());
        text.length_ = content.size();
        return text;
    }

    [[nodiscard]] std::string_view view() const { return {chars_.data(), length_}; }
    [[nodiscard]] bool empty() const { return length_ == 0; }

    // The text and whatever follows it in the field, for a writer that copies
    // the whole width, a size known when compiling, and keeps the text.
    [[nodiscard]] const std::array<char, Width>& whole_field() const { return chars_; }

    // In-place access for conversions that keep the length, such as path form.
    [[nodiscard]] std::span<char> chars() { return {chars_.data(), length_}; }

private:
    std::array<char, Width> chars_{};
    std::size_t length_ = 0;
};

} // namespace cfgshow
