#pragma once

// Made by make_escaped_characters (unicode/) from the data files of Unicode 15.0.0;
// make it again, rather than edit it, for another version.
//
// The characters that a file's name shows escaped: the controls (Cc), the
// format characters (Cf), the line and paragraph separators (Zl, Zp), the
// space separators but U+0020 (Zs), the characters that are shown as
// nothing where they are not known (Default_Ignorable_Code_Point) and the
// noncharacters, as ranges in order, neither overlapping nor adjacent.

#include <array>
#include <cstdint>
#include <string_view>

namespace cfgshow {

struct CodePointRange {
    std::uint32_t first;
    std::uint32_t last;
};

inline constexpr std::string_view escaped_characters_unicode_version = "15.0.0";

// clang-format off
inline constexpr std::array<CodePointRange, 46> escaped_characters{{
    {0x0000, 0x001F},
    {0x007F, 0x00A0},
    {0x00AD, 0x00AD},
    {0x034F, 0x034F},
    {0x0600, 0x0605},
    {0x061C, 0x061C},
    {0x06DD, 0x06DD},
    {0x070F, 0x070F},
    {0x0890, 0x0891},
    {0x08E2, 0x08E2},
    {0x115F, 0x1160},
    {0x1680, 0x1680},
    {0x17B4, 0x17B5},
    {0x180B, 0x180F},
    {0x2000, 0x200F},
    {0x2028, 0x202F},
    {0x205F, 0x206F},
    {0x3000, 0x3000},
    {0x3164, 0x3164},
    {0xFDD0, 0xFDEF},
    {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFFB},
    {0xFFFE, 0xFFFF},
    {0x110BD, 0x110BD},
    {0x110CD, 0x110CD},
    {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A},
    {0x1FFFE, 0x1FFFF},
    {0x2FFFE, 0x2FFFF},
    {0x3FFFE, 0x3FFFF},
    {0x4FFFE, 0x4FFFF},
    {0x5FFFE, 0x5FFFF},
    {0x6FFFE, 0x6FFFF},
    {0x7FFFE, 0x7FFFF},
    {0x8FFFE, 0x8FFFF},
    {0x9FFFE, 0x9FFFF},
    {0xAFFFE, 0xAFFFF},
    {0xBFFFE, 0xBFFFF},
    {0xCFFFE, 0xCFFFF},
    {0xDFFFE, 0xE0FFF},
    {0xEFFFE, 0xEFFFF},
    {0xFFFFE, 0xFFFFF},
    {0x10FFFE, 0x10FFFF},
}};
// clang-format on

} // namespace cfgshow
