// The line ends of Windows: every newline byte written as CR LF, and nothing
// else changed.

#include "listing/listing_support.h"
#include "output/crlf_sink.h"
#include "output/string_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cfgshow::test {
namespace {

TEST(CrLfSink, WritesEveryNewlineAsCarriageReturnAndNewline)
{
    struct Case {
        std::string written;
        std::string converted;
    };
    const std::vector<Case> cases{
        {"", ""},
        {"no line end", "no line end"},
        {"\n", "\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"\n\n\n", "\r\n\r\n\r\n"},
        // A carriage return of the file's own stays before the one added.
        {"ada@example.org\r\n", "ada@example.org\r\r\n"},
        {"\r", "\r"},
        {std::string("a\0\n", 3), std::string("a\0\r\n", 4)},
        // Longer than the sink's own block, with and without line ends,
        // and with a newline on each side of a block's end.
        {std::string(70'000, 'x') + "\n", std::string(70'000, 'x') + "\r\n"},
        {std::string(65'533, 'x') + "\n\n\n", std::string(65'533, 'x') + "\r\n\r\n\r\n"},
        {repeated("ab\n", 30'000), repeated("ab\r\n", 30'000)},
    };
    for (const Case& c : cases) {
        StringSink target;
        CrLfSink sink(target);
        EXPECT_EQ(sink.write(c.written), 0);
        EXPECT_EQ(target.text(), c.converted) << c.written.substr(0, 20);
    }
}

TEST(CrLfSink, ConvertsWhateverTheWriterHandsOnInBlocks)
{
    StringSink target;
    CrLfSink sink(target);
    TextWriter out(sink, 1);
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    out.put(text);
    out.flush();
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        expected += "line " + std::to_string(i) + "\r\n";
    }
    EXPECT_EQ(target.text(), expected);
}

TEST(CrLfSink, PassesTheErrorOfTheSinkBehindIt)
{
    class Full final : public OutputSink {
    public:
        int write(std::string_view) override { return 28; }
    };
    Full full;
    CrLfSink sink(full);
    EXPECT_EQ(sink.write("a\n"), 28);
}

} // namespace
} // namespace cfgshow::test
