// Writes src/output/escaped_characters.h, the characters that a file's name
// shows escaped, from a folder of Unicode's data files (Debian's
// unicode-data package installs them in /usr/share/unicode):
//
//   make_escaped_characters FOLDER > src/output/escaped_characters.h

#include "unicode_data.h"

#include <cstdio>
#include <string>

// All the data is read before the first line of the header is printed, so a failed read leaves
// standard output empty. A shell that redirects the output has emptied the old header by then, so
// the status is what tells: 2 for a wrong call, 1 for a failed read or write, 0 for a whole
// header.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_escaped_characters FOLDER\n", stderr);
        return 2;
    }
    cfgshow::unicode::EscapedCharacters characters;
    std::string error;
    if (!cfgshow::unicode::read_escaped_characters(argv[1], characters, error)) {
        std::fprintf(stderr, "make_escaped_characters: %s\n", error.c_str());
        return 1;
    }
    // The arguments follow the order of the text: the version for the comment, the version for the
    // constant, then the array's size. That size has to be the number of rows the loop prints:
    // with fewer rows the array would end in ranges of 0 to 0, and with more the header would not
    // compile.
    std::printf("#pragma once\n"
                "\n"
                "// Made by make_escaped_characters (scripts/) from the data files of Unicode %s;\n"
                "// make it again, rather than edit it, for another version.\n"
                "//\n"
                "// The characters that a file's name shows escaped: the controls (Cc), the\n"
                "// format characters (Cf), the line and paragraph separators (Zl, Zp), the\n"
                "// characters that are shown as nothing where they are not known\n"
                "// (Default_Ignorable_Code_Point) and the noncharacters, as ranges in order,\n"
                "// neither overlapping nor adjacent.\n"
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
                "inline constexpr std::string_view escaped_characters_unicode_version = \"%s\";\n"
                "\n"
                "// clang-format off\n"
                "inline constexpr std::array<CodePointRange, %zu> escaped_characters{{\n",
                characters.version.c_str(), characters.version.c_str(), characters.ranges.size());
    // The rows keep the order of `ranges`; nothing is sorted or merged here. Four digits are the
    // least that is written, so 0xAD becomes 0x00AD while 0xE0001 keeps its five.
    for (const auto& range : characters.ranges) {
        std::printf("    {0x%04X, 0x%04X},\n", static_cast<unsigned>(range.first), static_cast<unsigned>(range.last));
    }
    std::printf("}};\n"
                "// clang-format on\n"
                "\n"
                "} // namespace cfgshow\n");
    // Output is buffered, so a full disk may show only at the flush, while ferror() still
    // remembers a write that failed earlier.
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
