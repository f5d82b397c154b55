// The listing as a terminal is shown it: the bytes that would command the
// terminal escaped, every other byte as it is, whichever writes the bytes
// come in.

#include "fixture/fake_files.h"
#include "output/crlf_sink.h"
#include "output/string_sink.h"
#include "output/terminal_sink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cfgshow::test {
namespace {

struct Case {
    std::string written;
    std::string shown;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> table{
        {"", ""},
        {"Forward\t\"a\" \\\n", "Forward\t\"a\" \\\n"},
        {"\r", "\\r"},
        {"ada@example.org\r\n", "ada@example.org\\r\n"},
        {std::string("\x00\x01\x07\x08\x0B\x0C\x0E\x1B\x1F\x7F", 10),
         "\\x00\\x01\\x07\\x08\\x0B\\x0C\\x0E\\x1B\\x1F\\x7F"},
        {"\x1b]0;title\x07", "\\x1B]0;title\\x07"},
        {"\x1b]52;c;ZWNobw==\x07", "\\x1B]52;c;ZWNobw==\\x07"},
        // The first and last C1 control, and the characters either side.
        {"\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F"},
        {"\xC2\x7F\xC2\xA0\xC2\xC2\x9B", "\xC2\\x7F\xC2\xA0\xC2\\xC2\\x9B"},
        // The bidirectional controls, each range at its ends, and the
        // characters beside them, which stay.
        {"\xD8\x9C", "\\xD8\\x9C"},
        {"\xD8\x9B\xD8\x9D", "\xD8\x9B\xD8\x9D"},
        {"\xE2\x80\x8E\xE2\x80\x8F", "\\xE2\\x80\\x8E\\xE2\\x80\\x8F"},
        {"\xE2\x80\x8D\xE2\x80\x90", "\xE2\x80\x8D\xE2\x80\x90"},
        {"\xE2\x80\xAA\xE2\x80\xAE", "\\xE2\\x80\\xAA\\xE2\\x80\\xAE"},
        {"\xE2\x80\xA9\xE2\x80\xAF", "\xE2\x80\xA9\xE2\x80\xAF"},
        {"\xE2\x81\xA6\xE2\x81\xA9", "\\xE2\\x81\\xA6\\xE2\\x81\\xA9"},
        {"\xE2\x81\xA5\xE2\x81\xAA", "\xE2\x81\xA5\xE2\x81\xAA"},
        // A lead that begins no escaped character after all, then one that
        // does; a lead cut by a control byte.
        {"\xE2\xE2\x80\x8E", "\xE2\\xE2\\x80\\x8E"},
        {"\xE2\x80\xE2\x81\xA7", "\xE2\x80\\xE2\\x81\\xA7"},
        {"\xE2\x80\r", "\xE2\x80\\r"},
        {"\xC2\x1b[2J", "\xC2\\x1B[2J"},
        // Letters of other scripts, and the bytes of DOS code pages and
        // Latin-1, a raw 0x9B among them.
        {"\xCE\xA9\xD0\xBC\xE4\xB8\xAD\xC3\xA9", "\xCE\xA9\xD0\xBC\xE4\xB8\xAD\xC3\xA9"},
        {"\x80\x9B\xE9\xFF\xB0", "\x80\x9B\xE9\xFF\xB0"},
    };
    return table;
}

std::string shown_in_writes(const std::vector<std::string_view>& writes)
{
    StringSink target;
    TerminalSink sink(target);
    for (const std::string_view text : writes) {
        EXPECT_EQ(sink.write(text), 0);
    }
    return target.text();
}

TEST(TerminalSink, EscapesWhatWouldCommandATerminalAndNothingElse)
{
    for (const Case& c : cases()) {
        EXPECT_EQ(shown_in_writes({c.written}), c.shown) << c.written;
    }
}

TEST(TerminalSink, ShowsTheSameWhereverTheWritesSplitTheBytes)
{
    // A character may begin in one block of the listing and end in the
    // next: split in two and in single bytes.
    for (const Case& c : cases()) {
        const std::string_view written = c.written;
        for (std::size_t at = 0; at <= written.size(); ++at) {
            EXPECT_EQ(shown_in_writes({written.substr(0, at), written.substr(at)}), c.shown)
                << c.written << " split at " << at;
        }
        std::vector<std::string_view> bytes;
        for (std::size_t at = 0; at < written.size(); ++at) {
            bytes.push_back(written.substr(at, 1));
        }
        EXPECT_EQ(shown_in_writes(bytes), c.shown) << c.written;
    }
}

TEST(TerminalSink, HandsOnWritesLongerThanItsBlockWhole)
{
    // Four times as long once escaped, past the sink's block of 64 KiB, with
    // characters of three bytes, the longest escaped, at every place of it.
    struct Case {
        std::string_view written;
        std::string_view shown;
    };
    for (const Case c : {Case{"\x1b\r\xC2\x9Bz\n", "\\x1B\\r\\xC2\\x9Bz\n"}, Case{"\xE2\x80\xAE", "\\xE2\\x80\\xAE"},
                         Case{"\xE2\x81\xA6z", "\\xE2\\x81\\xA6z"}}) {
        std::string written;
        std::string shown;
        for (int i = 0; i < 30'000; ++i) {
            written += c.written;
            shown += c.shown;
        }
        EXPECT_TRUE(shown_in_writes({written}) == shown) << c.written;
    }
}

TEST(TerminalSink, KeepsRoomInItsBlockForTheLongestCharacterEscapedWherever)
{
    // A character of three bytes, escaped, takes four times its bytes: it
    // must fit whatever is left of the block when its last byte comes, after
    // any number of plain bytes.
    const std::string character = "\xE2\x80\xAE";
    const std::string escaped = "\\xE2\\x80\\xAE";
    for (std::size_t plain = 0; plain < escaped.size(); ++plain) {
        std::string written(plain, 'x');
        std::string shown(plain, 'x');
        for (int i = 0; i < 6'000; ++i) {
            written += character;
            shown += escaped;
        }
        StringSink target;
        TerminalSink sink(target);
        EXPECT_EQ(sink.write(written), 0);
        EXPECT_TRUE(target.text() == shown) << plain << " plain bytes first";
    }
}

TEST(TerminalSink, EscapesBeforeTheLineEndsOfWindowsAreAdded)
{
    // A line end then is a CR LF, and a CR of a field is escaped before it.
    StringSink target;
    CrLfSink line_ends(target);
    TerminalSink sink(line_ends);
    EXPECT_EQ(sink.write("\"ada@example.org\r\"\n\n"), 0);
    EXPECT_EQ(target.text(), "\"ada@example.org\\r\"\r\n\r\n");
}

TEST(TerminalSink, FailedWriteIsReported)
{
    fixture::FailingSink target(EIO, 3);
    TerminalSink sink(target);
    EXPECT_EQ(sink.write("ab\r"), EIO);
    EXPECT_EQ(target.text(), "ab\\");
}

} // namespace
} // namespace cfgshow::test
