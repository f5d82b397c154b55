// How a file's name is shown, in the listing and in the diagnostics.

#include "output/escaped_characters.h"
#include "output/escapes.h"
#include "output/string_sink.h"
#include "unicode_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cfgshow::test {
namespace {

// One row of a table: `what` labels the row in a failure, `name` goes in and `shown` must come
// out. Both texts are built from literals, so a row stops at its first NUL byte unless it gives a
// length, and a hex escape takes in every hex digit after it, so a literal has to be split where
// such a digit follows as text.
struct Case {
    const char* what;
    std::string name;
    std::string shown;
};

// Each row gets a sink and writer of its own, so nothing carries over between rows. EXPECT rather
// than ASSERT lets the rows after a failed one still run, and since every failure is reported from
// this one line, only `what` tells which row it was.
void expect_shown(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        StringSink sink;
        TextWriter out(sink);
        put_shown_name(out, c.name);
        // The writer buffers, so the sink may hold nothing until this flush.
        out.flush();
        EXPECT_EQ(sink.text(), c.shown) << c.what;
    }
}

// Tab, newline and carriage return get short escapes, and other control bytes get a small x and
// two capital hex digits. A backslash is not escaped itself, yet the two stay apart: the byte 0x1B
// shows as \x1B, while a name that spells out \x1b in text has its x raised too and shows as \X1B.
// A newline in a name can therefore not start a line of the listing.
TEST(PutShownName, UpperCasesOnlyTheLettersAToZAndEscapesEveryControlByte)
{
    expect_shown({
        {"empty", "", ""},
        {"lower case", "kestal.sys", "KESTAL.SYS"},
        {"other printable bytes", "a-z_A-Z 09 `{@[~\\\"", "A-Z_A-Z 09 `{@[~\\\""},
        {"letters of several scripts in UTF-8",
         "\xC3\xA9t\xC3\xA9 \xCE\xA9\xCE\xB1 \xD0\xB6\xD0\x96 \xE4\xB8\xAD \xF0\x9F\x98\x80",
         "\xC3\xA9T\xC3\xA9 \xCE\xA9\xCE\xB1 \xD0\xB6\xD0\x96 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
        {"a forged line", "n\nSystem\t\tEvil\n#.sys", "N\\nSYSTEM\\t\\tEVIL\\n#.SYS"},
        {"a terminal's colour command", "\x1b[31mred", "\\x1B[31MRED"},
        {"every control byte",
         "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
         "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f",
         "\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\t\\n\\x0B\\x0C\\r\\x0E\\x0F"
         "\\x10\\x11\\x12\\x13\\x14\\x15\\x16\\x17\\x18\\x19\\x1A\\x1B\\x1C\\x1D\\x1E\\x1F"},
        {"DEL", "a\x7f", "A\\x7F"},
        {"an escape the name holds as text", "a\\x1b", "A\\X1B"},
    });
}

// Invalid bytes are escaped one at a time and reading resumes at the very next byte. In E2 E2 80
// A2 only the first E2 is escaped, because the second begins a whole character, U+2022. The limits
// on the second byte matter as well: E0 9F BF would decode to 0x7FF, which fits in two bytes and
// so is overlong, and F4 90 80 80 to 0x110000, one past the last code point.
TEST(PutShownName, EscapesEveryByteThatIsNoPartOfValidUtf8)
{
    // Each limit of a character's bytes, from both sides: whatever is taken
    // as a character here is one that shows as it is, so that a byte read
    // wrongly as part of one shows raw. U+3FFFF and U+10FFFF, the largest of
    // their lead bytes, are noncharacters and so escaped as if invalid; the
    // largest of each lead is tried on U+3FFFD and U+10FFFD.
    expect_shown({
        {"a raw CSI and other bytes that begin no character", "a\x9B[2J\x80\xBF\xC0\xC1\xF5\xFF",
         "A\\x9B[2J\\x80\\xBF\\xC0\\xC1\\xF5\\xFF"},
        {"continuation bytes alone", "\x80\x80\x80\x80", "\\x80\\x80\\x80\\x80"},
        {"the smallest of each length that shows as it is, none overlong", "\xC2\xA1x\xE0\xA0\x80\xF0\x90\x80\x80",
         "\xC2\xA1X\xE0\xA0\x80\xF0\x90\x80\x80"},
        {"overlong forms", "\xC0\xAF\xC1\x81\xE0\x80\xAF\xE0\x9F\xBF\xF0\x80\x80\xAF\xF0\x8F\xBF\xBD",
         "\\xC0\\xAF\\xC1\\x81\\xE0\\x80\\xAF\\xE0\\x9F\\xBF\\xF0\\x80\\x80\\xAF\\xF0\\x8F\\xBF\\xBD"},
        {"U+10FEFF, a private-use character that a lead byte read short would take for U+FEFF", "\xF4\x8F\xBB\xBF",
         "\xF4\x8F\xBB\xBF"},
        {"the largest lead byte of each length", "\xDF\xBF \xEF\xBF\xBD \xF4\x8F\xBF\xBD",
         "\xDF\xBF \xEF\xBF\xBD \xF4\x8F\xBF\xBD"},
        {"the lead bytes between", "\xC3\x80 \xF1\x80\x82\x80 \xF2\x80\x80\x80 \xF3\xBF\xBF\xBD",
         "\xC3\x80 \xF1\x80\x82\x80 \xF2\x80\x80\x80 \xF3\xBF\xBF\xBD"},
        {"the largest continuation byte in every place", "\xF0\xBF\xBF\xBD", "\xF0\xBF\xBF\xBD"},
        {"a lead byte past U+10FFFF's", "\xF5\x80\x80\x80", "\\xF5\\x80\\x80\\x80"},
        {"a byte below the continuation bytes", "\xC3\x7F \xF1\x7F\x80\x80 \xE4\xB8\x7F",
         "\\xC3\\x7F \\xF1\\x7F\\x80\\x80 \\xE4\\xB8\\x7F"},
        {"a byte above them", "\xC3\xC0 \xE4\xC0\x80 \xE4\xB8\xC0", "\\xC3\\xC0 \\xE4\\xC0\\x80 \\xE4\\xB8\\xC0"},
        {"a surrogate, and the last character before them", "\xED\xA0\x80\xED\x9F\xBF", "\\xED\\xA0\\x80\xED\x9F\xBF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"sequences cut short by a byte that goes on none, and by the end", "x\xE2\x80y\xF0\x9F\x98",
         "X\\xE2\\x80Y\\xF0\\x9F\\x98"},
        {"a cut sequence before a whole one", "\xE2\xE2\x80\xA2", "\\xE2\xE2\x80\xA2"},
    });
}

// These characters are valid UTF-8, so it is the decoded code point that decides, and then every
// byte of the character is escaped: E2 80 AE is U+202E and shows as \xE2\x80\xAE. The row of
// neighbours guards the other direction: U+2010 and U+2027, for instance, lie just outside escaped
// ranges, and a range one too wide would escape them.
TEST(PutShownName, EscapesWhatShowsAsNothingOrReordersTheTextAroundIt)
{
    expect_shown({
        {"a right-to-left override, which shows report<RLO>sys.exe as reportexe.sys", "report\xE2\x80\xAEsys.exe",
         "REPORT\\xE2\\x80\\xAESYS.EXE"},
        {"C1 controls in UTF-8, CSI among them", "\xC2\x80\xC2\x9B\xC2\x9F", "\\xC2\\x80\\xC2\\x9B\\xC2\\x9F"},
        {"every bidirectional control",
         "\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD"
         "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
         "\\xD8\\x9C\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD"
         "\\xE2\\x81\\xA6\\xE2\\x81\\xA7\\xE2\\x81\\xA8\\xE2\\x81\\xA9"},
        {"a zero-width space, which shows kestal<ZWSP>.sys as kestal.sys", "kestal\xE2\x80\x8B.sys",
         "KESTAL\\xE2\\x80\\x8B.SYS"},
        {"the zero-width joiners and the word joiner's kin, U+200C, U+200D, U+2060 to U+2064",
         "\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\xA0\xE2\x81\xA1\xE2\x81\xA2\xE2\x81\xA3\xE2\x81\xA4",
         "\\xE2\\x80\\x8C\\xE2\\x80\\x8D\\xE2\\x81\\xA0\\xE2\\x81\\xA1\\xE2\\x81\\xA2\\xE2\\x81\\xA3\\xE2\\x81\\xA4"},
        {"a byte order mark and the soft hyphen", "\xEF\xBB\xBF\xC2\xAD", "\\xEF\\xBB\\xBF\\xC2\\xAD"},
        {"the line and paragraph separators", "a\xE2\x80\xA8\xE2\x80\xA9", "A\\xE2\\x80\\xA8\\xE2\\x80\\xA9"},
        {"the spaces but U+0020, which would pass for it: U+00A0, U+1680, U+2000, U+200A, U+202F, U+205F, U+3000",
         "a b\xC2\xA0\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8A\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80",
         "A B\\xC2\\xA0\\xE1\\x9A\\x80\\xE2\\x80\\x80\\xE2\\x80\\x8A\\xE2\\x80\\xAF\\xE2\\x81\\x9F\\xE3\\x80\\x80"},
        {"tags, the first, the last and one between", "\xF3\xA0\x80\x80\xF3\xA0\x80\xA1\xF3\xA0\x81\xBF",
         "\\xF3\\xA0\\x80\\x80\\xF3\\xA0\\x80\\xA1\\xF3\\xA0\\x81\\xBF"},
        {"variation selectors, U+FE00, U+FE0F, U+E0100 and U+E01EF, and the Mongolian ones",
         "\xEF\xB8\x80\xEF\xB8\x8F\xF3\xA0\x84\x80\xF3\xA0\x87\xAF\xE1\xA0\x8B\xE1\xA0\x8F",
         "\\xEF\\xB8\\x80\\xEF\\xB8\\x8F\\xF3\\xA0\\x84\\x80\\xF3\\xA0\\x87\\xAF\\xE1\\xA0\\x8B\\xE1\\xA0\\x8F"},
        {"the combining grapheme joiner, the Mongolian vowel separator and the Hangul fillers",
         "\xCD\x8F\xE1\xA0\x8E\xE3\x85\xA4\xEF\xBE\xA0\xE1\x85\x9F",
         "\\xCD\\x8F\\xE1\\xA0\\x8E\\xE3\\x85\\xA4\\xEF\\xBE\\xA0\\xE1\\x85\\x9F"},
        {"noncharacters, U+FDD0, U+FFFE and U+10FFFF", "\xEF\xB7\x90\xEF\xBF\xBE\xF4\x8F\xBF\xBF",
         "\\xEF\\xB7\\x90\\xEF\\xBF\\xBE\\xF4\\x8F\\xBF\\xBF"},
        {"the neighbours of each, which stay",
         "\xC2\xA1\xCD\x8E\xCD\x90\xD8\x9B\xD8\x9D\xE1\x99\xBF\xE1\x9A\x81\xE1\xA0\x8A\xE1\xA0\x90\xE1\xBF\xBE\xE2\x80"
         "\x90\xE2\x80\xA7"
         "\xE2\x80\xB0\xE2\x81\x9E\xE2\x81\xB0\xE2\xBF\xBB\xE3\x80\x81\xE3\x85\xA3\xE3\x85\xA5\xEF\xB8\x90\xEF\xBF\xBC"
         "\xEF\xBF\xBD",
         "\xC2\xA1\xCD\x8E\xCD\x90\xD8\x9B\xD8\x9D\xE1\x99\xBF\xE1\x9A\x81\xE1\xA0\x8A\xE1\xA0\x90\xE1\xBF\xBE\xE2\x80"
         "\x90\xE2\x80\xA7"
         "\xE2\x80\xB0\xE2\x81\x9E\xE2\x81\xB0\xE2\xBF\xBB\xE3\x80\x81\xE3\x85\xA3\xE3\x85\xA5\xEF\xB8\x90\xEF\xBF\xBC"
         "\xEF\xBF\xBD"},
        {"letters of several scripts", "\xCE\xA9\xD0\xBC\xD0\xB8\xD1\x80\xE4\xB8\xAD\xC3\xA9.sys",
         "\xCE\xA9\xD0\xBC\xD0\xB8\xD1\x80\xE4\xB8\xAD\xC3\xA9.SYS"},
        {"marks and symbols: a combining acute accent, a check mark, the euro sign, an emoji",
         "e\xCC\x81 \xE2\x9C\x93 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "E\xCC\x81 \xE2\x9C\x93 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    });
}

// U+XXXX, as Unicode writes a code point.
std::string label_of(std::uint32_t code_point)
{
    // The longest label, U+10FFFF, takes 8 characters and a terminating NUL, so 16 is ample and
    // the length returned is never a truncated one. The 4 is a least width: 0x41 gives U+0041 and
    // 0x1F600 gives U+1F600.
    std::array<char, 16> text{};
    const int length = std::snprintf(text.data(), text.size(), "U+%04X", static_cast<unsigned>(code_point));
    return {text.data(), static_cast<std::size_t>(length)};
}

// Two checks in turn: first that the built-in ranges equal those read from the data files, then
// that put_shown_name really follows them for each code point. Absent files or files of another
// version skip the test instead of failing it.
TEST(PutShownName, EscapesTheCharactersThatUnicodesDataFilesGive)
{
    const std::filesystem::path folder = CFGSHOW_UNICODE_DATA_DIR;
    // Looking for every file before reading any keeps an absent file a skip, while one that is
    // there but cannot be read fails below.
    for (const char* file : unicode::unicode_data_files) {
        if (!std::filesystem::exists(folder / file)) {
            GTEST_SKIP() << "Unicode's data files are not in " << folder.string() << " (no " << file
                         << "; Debian: apt-get install unicode-data), so the escaped characters, of Unicode "
                         << escaped_characters_unicode_version << ", cannot be checked against them";
        }
    }
    unicode::EscapedCharacters from_files;
    std::string error;
    ASSERT_TRUE(unicode::read_escaped_characters(folder, from_files, error)) << error;
    // Another version may rightly give other ranges, so a comparison would report differences that
    // are no errors.
    if (from_files.version != escaped_characters_unicode_version) {
        GTEST_SKIP() << "the escaped characters are of Unicode " << escaped_characters_unicode_version
                     << " and the files in " << folder.string() << " of Unicode " << from_files.version
                     << "; make src/output/escaped_characters.h from them with make_escaped_characters";
    }

    // As U+XXXX..U+YYYY, so that a difference reads at once.
    const auto texts_of = [](const auto& ranges) {
        std::vector<std::string> texts;
        for (const auto& range : ranges) {
            texts.push_back(label_of(range.first) + ".." + label_of(range.last));
        }
        return texts;
    };
    // The order and the division into ranges count too: one range on one side and two adjoining
    // ones on the other differ, even though they cover the same characters.
    EXPECT_EQ(texts_of(escaped_characters), texts_of(from_files.ranges))
        << "src/output/escaped_characters.h is not what make_escaped_characters writes from the files of Unicode "
        << from_files.version << " in " << folder.string();

    // Every character as a name of its own, the ASCII ones too, which are
    // escaped without the table: each shows escaped exactly where the files
    // say so. One line for each, of what is shown and of what is expected.
    StringSink shown_sink;
    // Both sinks stand outside the block because their text is read after the writers in it are
    // gone.
    StringSink expected_sink;
    {
        TextWriter shown(shown_sink);
        TextWriter expected(expected_sink);
        // A single cursor serves the whole loop, which relies on the ranges being ascending and
        // disjoint. With ranges 2..4 and 7..9, code point 5 moves it past the first, and as 7 is
        // above 5 the character is expected unescaped.
        auto range = from_files.ranges.begin();
        for (std::uint32_t code_point = 0; code_point <= 0x10FFFFU; ++code_point) {
            // Surrogates are not characters and have no valid UTF-8 form, so they get no line. The
            // comparing loop below has to make the same jump.
            if (code_point >= 0xD800U && code_point <= 0xDFFFU) {
                continue;
            }
            const std::string name = unicode::utf8_of(code_point);
            put_shown_name(shown, name);
            shown.put('\n');
            while (range != from_files.ranges.end() && range->last < code_point) {
                ++range;
            }
            // The loop above has left a range whose last is not below the code point, so testing
            // first is enough to know it lies inside.
            if (range != from_files.ranges.end() && range->first <= code_point) {
                // The expected escapes come from put_escape itself, so this loop checks which
                // characters are escaped, while their spelling is pinned by the tables written by
                // hand above. The cast matters where char is signed, as bytes from 0x80 up would
                // be negative.
                for (const char c : name) {
                    put_escape(expected, static_cast<unsigned char>(c));
                }
            } else if (code_point >= 'a' && code_point <= 'z') {
                expected.put(static_cast<char>(code_point - 'a' + 'A'));
            } else {
                expected.put(name);
            }
            // A newline separates the names, which works only while U+000A is itself escaped.
            // Shown raw, it would add a line and put every later one out of step.
            expected.put('\n');
        }
        shown.flush();
        expected.flush();
    }
    std::string_view shown = shown_sink.text();
    std::string_view expected = expected_sink.text();
    std::size_t wrong = 0;
    // The code point is not stored in the texts but counted along with the lines, so after the
    // line of U+D7FF the count goes on at U+E000.
    for (std::uint32_t code_point = 0; !expected.empty() && !shown.empty(); ++code_point) {
        if (code_point == 0xD800U) {
            code_point = 0xE000U;
        }
        const std::string_view shown_line = shown.substr(0, shown.find('\n'));
        const std::string_view expected_line = expected.substr(0, expected.find('\n'));
        // The count rises only for lines that differ, because && stops before it otherwise. All
        // differences are counted, but only the first 10 are reported singly.
        if (shown_line != expected_line && ++wrong <= 10) {
            ADD_FAILURE() << label_of(code_point) << " is shown as " << shown_line << ", not as " << expected_line;
        }
        // The extra 1 drops the newline. The minimum covers a last line without one, where
        // removing more than is left would be undefined.
        shown.remove_prefix(std::min(shown.size(), shown_line.size() + 1));
        expected.remove_prefix(std::min(expected.size(), expected_line.size() + 1));
    }
    // The loop ends as soon as either text runs out, so lines left over in the other are noticed
    // only here.
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_EQ(wrong, 0U) << "characters shown otherwise than Unicode " << from_files.version << "'s files say";
}

} // namespace
} // namespace cfgshow::test
