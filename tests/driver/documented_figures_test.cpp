// The figures that the README, the manual page and the npm package's README
// and declarations state, and the characters the first two say are shown
// escaped, against the program's own: a document that says otherwise fails
// here, not in a user's hands.

#include "driver/input_file.h"
#include "format/byte_stream.h"
#include "format/records.h"
#include "output/escaped_characters.h"
#include "output/escapes.h"
#include "output/string_sink.h"
#include "output/terminal_sink.h"
#include "unicode_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace cfgshow::test {
namespace {

// The document with each run of white space made one space, so that a
// phrase is found however its lines are wrapped; of TypeScript
// declarations, the text of their comments, without the `*` that starts
// each line of one.
std::string document(const std::string& name)
{
    // A file that cannot be opened gives no lines and so an empty result, which the callers notice
    // by an ASSERT or by a passage that is not found.
    std::ifstream file(std::string(CFGSHOW_SOURCE_DIR) + "/" + name, std::ios::binary);
    const bool declarations = name.ends_with(".d.ts");
    std::string joined;
    for (std::string line; std::getline(file, line);) {
        std::string_view rest = line;
        // For a line of blanks alone find_first_not_of gives npos; the min turns that into the
        // length of the line, as remove_prefix must not go past the end.
        rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
        if (declarations && rest.starts_with('*') && !rest.starts_with("*/")) {
            rest.remove_prefix(1);
        }
        for (const char c : rest) {
            // A CR counts as a space, so a document with CR LF line ends gives the same text as
            // one with LF.
            const bool space = c == ' ' || c == '\t' || c == '\r';
            if (!space) {
                joined += c;
            } else if (!joined.empty() && joined.back() != ' ') {
                joined += ' ';
            }
        }
        // The end of a line stands for one space, and an empty line adds none: the lines "a  b"
        // and "c" become "a b c ", with a space at the end.
        if (!joined.empty() && joined.back() != ' ') {
            joined += ' ';
        }
    }
    return joined;
}

// The shift drops any remainder, so a size is stated exactly only if it is a whole number of
// units: 67108864 >> 20 gives "64 MiB".
std::string mebibytes(std::size_t size) { return std::to_string(size >> 20U) + " MiB"; }
std::string kibibytes(std::size_t size) { return std::to_string(size >> 10U) + " KiB"; }

TEST(DocumentedFigures, AreTheProgramsOwn)
{
    // The phrases below are built from the program's constants. Changing a constant changes the
    // phrase looked for, and the test fails until the documents say the new figure.
    const std::string limit = mebibytes(unseekable_input_limit);
    const std::string first_block = kibibytes(unseekable_first_block);
    const std::string read_buffer = kibibytes(ByteStream::default_capacity);
    const std::string header = std::to_string(header_size) + " bytes";
    struct Document {
        std::string name;
        // Written as document() leaves the text: single spaces, no line breaks, the markup kept.
        // Rewording a sentence in a document means changing its phrase here too.
        std::vector<std::string> phrases;
    };
    const std::vector<Document> documents{
        {"README.md",
         {
             "may hold at most " + limit,
             "cannot seek and is longer than " + limit + ".",
             "two steps: " + first_block + ", which hold any compiled file",
             "the whole " + limit + " once, so that it never takes more than that and " + first_block,
             "(for input that cannot seek, up to its " + limit + ";",
             "or the " + read_buffer + " buffer that every file is read through",
             "fewer than the " + header + " of a header",
         }},
        {"web/npm/README.md", {"so more than " + limit + " of them get the program's diagnostic for such input"}},
        {"web/npm/index.d.ts", {"beyond " + limit + ", the file gets the program's diagnostic instead of a listing"}},
        {"cfgshow.1.in",
         {
             "at most " + limit + " of it",
             "cannot seek and is longer than " + limit + ".",
             "than the " + limit + " that are taken into memory",
             "the whole " + limit + " once the input runs past its first " + first_block + ");",
             "or the " + read_buffer + " buffer that every file is read through",
             "fixed header of " + header,
             "Fewer than " + header + " could be read",
         }},
    };
    for (const Document& each : documents) {
        const std::string text = document(each.name);
        ASSERT_FALSE(text.empty()) << each.name;
        for (const std::string& phrase : each.phrases) {
            // An EXPECT, so that one run reports all the phrases that a document lacks.
            EXPECT_NE(text.find(phrase), std::string::npos) << each.name << " does not say \"" << phrase << '"';
        }
    }
}

// The part of a document from `start` to `end`, both included.
std::string passage(const std::string& text, const std::string& start, const std::string& end)
{
    const std::size_t from = text.find(start);
    if (from == std::string::npos) {
        // ADD_FAILURE marks the test as failed but does not leave it, so an empty passage is
        // returned and the caller goes on with no code points from it.
        ADD_FAILURE() << "no \"" << start << '"';
        return {};
    }
    // The search begins at the start phrase, so an end phrase that occurs earlier in the document
    // is passed over, and the first one from there closes the passage.
    const std::size_t to = text.find(end, from);
    if (to == std::string::npos) {
        ADD_FAILURE() << "no \"" << end << "\" after \"" << start << '"';
        return {};
    }
    return text.substr(from, to + end.size() - from);
}

// The code points that a passage names, as U+XXXX or as U+XXXX to U+YYYY.
std::vector<CodePointRange> named_code_points(std::string_view text)
{
    // Takes one code point off the front of text, which it shares with the loop below. It moves
    // text on even where it returns false, once "U+" has been seen.
    const auto read_code_point = [&text](std::uint32_t& point) {
        if (!text.starts_with("U+")) {
            return false;
        }
        text.remove_prefix(2);
        std::size_t digits = 0;
        point = 0;
        for (; digits < text.size(); ++digits) {
            const char c = text[digits];
            const bool decimal = c >= '0' && c <= '9';
            if (!decimal && (c < 'A' || c > 'F')) {
                break;
            }
            // Only upper-case digits are read. For U+00AD the value goes 0, 0, 10 and then 10 * 16
            // + 13 = 173.
            point = point * 16U + static_cast<std::uint32_t>(decimal ? c - '0' : c - 'A' + 10);
        }
        text.remove_prefix(digits);
        // Fewer than four digits are refused, as the documents write at least four.
        return digits >= 4;
    };
    std::vector<CodePointRange> named;
    for (std::size_t at = text.find("U+"); at != std::string_view::npos; at = text.find("U+")) {
        text.remove_prefix(at);
        CodePointRange range{};
        if (!read_code_point(range.first)) {
            ADD_FAILURE() << "a code point that cannot be read at \"" << text.substr(0, 12) << '"';
            // The "U+" has already been removed, so the next search finds a later one and the loop
            // ends.
            continue;
        }
        range.last = range.first;
        // Single spaces suffice, since document() has joined the wrapped lines and reduced each
        // run of white space.
        if (text.starts_with(" to ")) {
            text.remove_prefix(4);
            if (!read_code_point(range.last)) {
                ADD_FAILURE() << "a range without its end before \"" << text.substr(0, 12) << '"';
            }
        }
        named.push_back(range);
    }
    return named;
}

std::string escaped_bytes(std::string_view text)
{
    std::string escapes;
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up is negative; the cast gives its value from 0
        // to 255.
        escapes += escaped(static_cast<unsigned char>(c)).view();
    }
    return escapes;
}

std::string shown_name(std::string_view name)
{
    StringSink sink;
    TextWriter out(sink);
    put_shown_name(out, name);
    // Text may still be held in the writer, so it is flushed before the sink is read.
    out.flush();
    return sink.text();
}

// Where each document says which characters a name shows escaped, and which
// of them a terminal is shown escaped.
struct EscapesDocument {
    std::string name;
    // Both start phrases are matched against the text from document(), which is why a macro such
    // as .BI stands in the middle of a line.
    std::string names_start;
    std::string terminal_start;
};
const std::vector<EscapesDocument>& escapes_documents()
{
    static const std::vector<EscapesDocument> documents{
        {"README.md", "So is, as `\\xHH` byte by byte", "On a terminal (a console on Windows) the listing is shown"},
        {"cfgshow.1.in", "So is, as .BI \\ex HH byte by byte", "When standard output is a terminal"},
    };
    return documents;
}

// The bidirectional controls that a terminal is shown escaped, which the
// documents name as those that names escape.
std::vector<CodePointRange> terminal_bidirectional_controls(const std::string& text)
{
    // The passage closes at the first ")" after the phrase, so a parenthesis within the list would
    // cut it short.
    return named_code_points(passage(text, "each bidirectional control that names escape (", ")"));
}

// This checks one direction: what the documents name must be escaped in a name. A character that
// is escaped but not named does not fail here.
TEST(DocumentedEscapes, NamesShowEscapedEachCharacterTheDocumentsName)
{
    // What the documents name in words rather than by code point.
    struct Named {
        std::string words;
        std::vector<CodePointRange> code_points;
    };
    const std::vector<Named> in_words{
        {"the soft hyphen", {{0x00AD, 0x00AD}}},
        {"the variation selectors", {{0xFE00, 0xFE0F}, {0xE0100, 0xE01EF}}},
        {"the Hangul fillers", {{0x115F, 0x1160}, {0x3164, 0x3164}, {0xFFA0, 0xFFA0}}},
    };
    for (const EscapesDocument& each : escapes_documents()) {
        const std::string text = document(each.name);
        const std::string names = passage(text, each.names_start, "and their kin)");
        std::vector<CodePointRange> named = named_code_points(names);
        // A passage that yields few code points would leave little to check and pass, hence the
        // least number.
        EXPECT_GE(named.size(), 10U) << each.name << ": " << names;
        for (const Named& words : in_words) {
            // The words must still stand in the document, or the code points added for them would
            // be checked without the document naming them.
            EXPECT_NE(names.find(words.words), std::string::npos)
                << each.name << " does not say \"" << words.words << '"';
            named.insert(named.end(), words.code_points.begin(), words.code_points.end());
        }
        ASSERT_NE(names.find("the bidirectional controls"), std::string::npos) << each.name;
        // The passage on names mentions these controls only in words; their code points are taken
        // from the passage on the terminal.
        for (const CodePointRange range : terminal_bidirectional_controls(text)) {
            named.push_back(range);
        }
        for (const CodePointRange range : named) {
            for (std::uint32_t point = range.first; point <= range.last; ++point) {
                const std::string character = unicode::utf8_of(point);
                // Each byte of the character's UTF-8 must be escaped: U+00AD is the bytes C2 AD,
                // so two escapes are expected.
                EXPECT_EQ(shown_name(character), escaped_bytes(character))
                    << each.name << ": U+" << std::hex << std::uppercase << point;
            }
        }
    }
    // The README's examples.
    const std::string readme = document("README.md");
    // The shown forms are computed, so a change to either the README or the escaping fails. In the
    // last example the literal is split after \xA0, because the b that follows would be read as
    // one more hexadecimal digit.
    for (const std::string& shown :
         {"is shown as `" + shown_name("kestal\xE2\x80\x8B.sys") + '`',
          "(`" + shown_name("\xCE\xA9\xD0\xBC\xD0\xB8\xD1\x80\xE4\xB8\xAD\xC3\xA9.sys") + "`)",
          "`a b.sys` shows as `" + shown_name("a b.sys") + "` and `a`, U+00A0, `b.sys` as `" +
              shown_name(std::string("a\xC2\xA0") + "b.sys") + '`'}) {
        EXPECT_NE(readme.find(shown), std::string::npos) << "README.md does not say \"" << shown << '"';
    }
}

// Ranges in order, those that overlap or adjoin made one.
std::vector<CodePointRange> merged(std::vector<CodePointRange> ranges)
{
    // Sorted by their first code point, a range can only join the last one of the result.
    std::sort(ranges.begin(), ranges.end(),
              [](const CodePointRange& a, const CodePointRange& b) { return a.first < b.first; });
    std::vector<CodePointRange> result;
    for (const CodePointRange range : ranges) {
        // The + 1 joins ranges that adjoin: 80 to 9F and A0 to A0 become 80 to A0. The max keeps
        // the longer end where one range lies within another.
        if (!result.empty() && range.first <= result.back().last + 1) {
            result.back().last = std::max(result.back().last, range.last);
        } else {
            result.push_back(range);
        }
    }
    return result;
}

// Ranges as text, so that a failed comparison prints the code points in hexadecimal.
std::string listed(const std::vector<CodePointRange>& ranges)
{
    std::ostringstream text;
    text << std::hex << std::uppercase;
    for (const CodePointRange range : ranges) {
        text << " U+" << range.first;
        if (range.last != range.first) {
            text << "-U+" << range.last;
        }
    }
    return text.str();
}

// The characters from U+0080 up that a terminal is shown escaped, each
// character shown either so or as it is.
std::vector<CodePointRange> escaped_on_a_terminal()
{
    // Writing and reading back both use this walk, so the lines are met in the order they were
    // written. Surrogates are left out, as UTF-8 has no form for them.
    const auto each_character = [](const auto& take) {
        for (std::uint32_t point = 0x80; point <= 0x10FFFFU; ++point) {
            if (point < 0xD800U || point > 0xDFFFU) {
                take(point, unicode::utf8_of(point));
            }
        }
    };
    // Each on a line of its own, all in one write.
    std::string written;
    each_character([&written](std::uint32_t, const std::string& character) { written += character + '\n'; });
    StringSink sink;
    TerminalSink terminal(sink);
    EXPECT_EQ(terminal.write(written), 0);

    std::vector<CodePointRange> escaped_ranges;
    std::string_view shown = sink.text();
    each_character([&](std::uint32_t point, const std::string& character) {
        const std::string_view line = shown.substr(0, shown.find('\n'));
        // The line and its LF are removed; the min covers a last line without an LF. No character
        // from U+0080 up has the byte of an LF in its UTF-8, so one that is shown as it is stays
        // on one line.
        shown.remove_prefix(std::min(shown.size(), line.size() + 1));
        if (line == character) {
            return;
        }
        if (line == escaped_bytes(character)) {
            escaped_ranges.push_back({point, point});
        } else {
            // A third form, such as a character escaped in part, is a failure. The line is printed
            // escaped, so that its bytes do not reach the terminal of whoever runs the test.
            ADD_FAILURE() << std::hex << std::uppercase << "U+" << point << " is shown as " << escaped_bytes(line);
        }
    });
    return merged(escaped_ranges);
}

TEST(DocumentedEscapes, ATerminalIsShownEscapedTheCharactersTheDocumentsNameAndNoOther)
{
    // Worked out once for both documents, as it goes through more than a million characters.
    const std::vector<CodePointRange> escaped_ranges = escaped_on_a_terminal();
    for (const EscapesDocument& each : escapes_documents()) {
        const std::string text = document(each.name);
        const std::string terminal_passage = passage(text, each.terminal_start, "for any other.");
        // The C1 controls, U+0080 to U+009F, as the documents name them
        // where they speak of names.
        ASSERT_NE(terminal_passage.find("each C1 control"), std::string::npos) << each.name;
        std::vector<CodePointRange> named = terminal_bidirectional_controls(text);
        EXPECT_GE(named.size(), 3U) << each.name;
        named.push_back({0x80, 0x9F});
        // Both sides are merged, so the order in which a document names its ranges, or splits
        // them, makes no difference. Equality fails for a character named but not escaped, and for
        // one escaped but not named.
        EXPECT_EQ(listed(merged(named)), listed(escaped_ranges))
            << each.name << " names the first, a terminal is shown the second escaped";
    }
}

} // namespace
} // namespace cfgshow::test
