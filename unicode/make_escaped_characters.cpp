// Writes src/output/escaped_characters.h, the characters that a file's name
// shows escaped, from a folder of Unicode's data files (Debian's
// unicode-data package installs them in /usr/share/unicode):
//
//   make_escaped_characters FOLDER OUTPUT

#include "unicode_data.h"

#include <cstdint>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Four digits at least, in capitals: 0xAD gives 0x00AD, while 0x10FFFF keeps its six. The width
// applies to the next item written alone, so it has to be set after the "0x".
std::string hex(std::uint32_t code_point)
{
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << code_point;
    return text.str();
}

// Builds the whole header in memory. The array's length is taken from the ranges themselves, so it
// agrees with the lines that the loop adds.
std::string header_of(const cfgshow::unicode::EscapedCharacters& characters)
{
    std::string text = "#pragma once\n"
                       "\n"
                       "// Made by make_escaped_characters (unicode/) from the data files of Unicode " +
                       characters.version +
                       ";\n"
                       "// make it again, rather than edit it, for another version.\n"
                       "//\n"
                       "// The characters that a file's name shows escaped: the controls (Cc), the\n"
                       "// format characters (Cf), the line and paragraph separators (Zl, Zp), the\n"
                       "// space separators but U+0020 (Zs), the characters that are shown as\n"
                       "// nothing where they are not known (Default_Ignorable_Code_Point) and the\n"
                       "// noncharacters, as ranges in order, neither overlapping nor adjacent.\n"
                       "\n"
                       "#include <array>\n"
                       "#include <cstdint>\n"
                       "#include <string_view>\n"
                       "\n"
                       "namespace cfgshow {\n"
                       "\n"
                       "struct CodePointRange {\n"
                       "    std::uint32_t first;\n"
                       "    std::uint32_t last;\n"
                       "};\n"
                       "\n"
                       "inline constexpr std::string_view escaped_characters_unicode_version = \"" +
                       characters.version +
                       "\";\n"
                       "\n"
                       "// clang-format off\n"
                       "inline constexpr std::array<CodePointRange, " +
                       std::to_string(characters.ranges.size()) + "> escaped_characters{{\n";
    // One line for each range, both ends included, in the order given; a single character has the
    // same number twice.
    for (const auto& range : characters.ranges) {
        text += "    {" + hex(range.first) + ", " + hex(range.last) + "},\n";
    }
    text += "}};\n"
            "// clang-format on\n"
            "\n"
            "} // namespace cfgshow\n";
    return text;
}

} // namespace

// Returns 2 for wrong arguments and 1 for a failure to read or write. The data is read in full
// before the output is opened, so a failed read leaves an existing header as it was.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_escaped_characters FOLDER OUTPUT\n";
        return 2;
    }
    cfgshow::unicode::EscapedCharacters characters;
    std::string error;
    if (!cfgshow::unicode::read_escaped_characters(argv[1], characters, error)) {
        std::cerr << "make_escaped_characters: " << error << "\n";
        return 1;
    }
    // Binary, so that line ends are written as they stand in the text on Windows too.
    std::ofstream out(argv[2], std::ios::binary);
    out << header_of(characters);
    // Closed before the check because closing writes out what is still buffered, and a failure
    // there would otherwise pass unseen. A file that could not be opened is caught by the same
    // check.
    out.close();
    if (!out) {
        std::cerr << "make_escaped_characters: " << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
