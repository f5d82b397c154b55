#pragma once

// Reads, from Unicode's own data files, the characters that a file's name
// shows escaped (src/output/escaped_characters.h, which
// make_escaped_characters writes and the tests check against these files).

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cfgshow::unicode {

struct CodePointRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;

    bool operator==(const CodePointRange&) const = default;
};

struct EscapedCharacters {
    std::string version;                // as the files' headers give it, such as "15.0.0"
    std::vector<CodePointRange> ranges; // sorted, neither overlapping nor adjacent
};

// The three files a folder of Unicode's data must hold for it.
inline constexpr std::array<const char*, 3> unicode_data_files{"UnicodeData.txt", "DerivedCoreProperties.txt",
                                                               "PropList.txt"};

// The characters of the general categories Cc, Cf, Zl and Zp and the space
// separators (Zs) but U+0020 (UnicodeData.txt), the Default_Ignorable_Code_Point ones
// (DerivedCoreProperties.txt) and the noncharacters (PropList.txt), read from
// `folder`. On failure, returns false with what failed in `error`.
bool read_escaped_characters(const std::filesystem::path& folder, EscapedCharacters& characters, std::string& error);

// The UTF-8 of a code point that is no surrogate, for the tests that try
// characters one by one.
std::string utf8_of(std::uint32_t code_point);

} // namespace cfgshow::unicode
