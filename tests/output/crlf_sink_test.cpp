// The line ends of Windows: every newline byte written as CR LF, and nothing
// else changed.

#include "listing/listing_support.h"
#include "output/crlf_sink.h"
#include "output/string_sink.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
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
    // The smallest writer hands the text on in blocks of its capacity: a
    // block that ends right before a newline and one that ends right after
    // one, then lines of every length up to a few blocks'.
    class CountingSink final : public OutputSink {
    public:
        int write(std::string_view text) override
        {
            ++writes;
            return target.write(text);
        }
        StringSink target;
        int writes = 0;
    };
    CountingSink counting;
    CrLfSink sink(counting);
    TextWriter out(sink, TextWriter::largest_reservation);
    const std::size_t block = out.capacity();
    std::string text = std::string(block, 'a') + "\n" + std::string(block - 2, 'b') + "\n";
    for (std::size_t length = 0; length < 3 * block; length += 7) {
        text += std::string(length, 'c') + "\n";
    }
    out.put(text);
    out.flush();
    std::string expected;
    for (const char c : text) {
        expected += c == '\n' ? "\r\n" : std::string(1, c);
    }
    EXPECT_EQ(counting.target.text(), expected);
    EXPECT_EQ(counting.writes, static_cast<int>((text.size() + block - 1) / block));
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
