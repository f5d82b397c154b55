// The writer every listing goes through, and the text helpers of the
// listing: write_escaped, to_path_form and write_address_line, each over a
// table of cases.

#include "listing/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cfgshow {
namespace {

// A sink whose writes fail from the `failing`-th on (counted from 1), and
// that keeps what it was given before.
class FailingSink final : public OutputSink {
public:
    static constexpr int error_number = 28;

    explicit FailingSink(int failing) : failing_(failing) {}

    int write(std::string_view text) override
    {
        ++writes_;
        if (writes_ >= failing_) {
            return error_number;
        }
        text_.append(text);
        return 0;
    }

    [[nodiscard]] int writes() const { return writes_; }
    [[nodiscard]] const std::string& text() const { return text_; }

private:
    int failing_;
    int writes_ = 0;
    std::string text_;
};

TEST(TextWriter, AFailedWriteStaysFailedAndNothingIsWrittenAfterIt)
{
    FailingSink sink(2);
    TextWriter out(sink, 256);
    out.put("first");
    EXPECT_TRUE(out.flush());
    out.put("second");
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), FailingSink::error_number);

    // More text, a buffer's worth that fills and flushes by itself, and an
    // explicit flush: none of it reaches the sink, and the error stays.
    out.put("third");
    out.put(std::string(1000, 'x'));
    for (int i = 0; i < 300; ++i) {
        out.put('y');
    }
    EXPECT_FALSE(out.flush());
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.error(), FailingSink::error_number);
    EXPECT_EQ(sink.writes(), 2);
    EXPECT_EQ(sink.text(), "first");
}

struct EscapeCase {
    const char* what;
    std::string field; // the bytes of the 66-byte field (cut or padded with NULs)
    std::string written;
};

std::string escaped(const std::string& field_bytes)
{
    std::vector<std::uint8_t> field(long_text_size, 0);
    std::copy_n(field_bytes.begin(), std::min(field_bytes.size(), field.size()), field.begin());
    const LongText text = LongText::decode(field);
    StringSink sink;
    TextWriter out(sink);
    write_escaped(out, text.view(), LongText::width);
    out.flush();
    return sink.text();
}

TEST(WriteEscaped, RendersEachByteInItsEscapedForm)
{
    const std::string sixty_six(66, 'A');
    const std::string sixty_five(65, 'A');
    std::string every_control;
    std::string every_control_written;
    for (int byte = 1; byte < 0x20; ++byte) {
        every_control.push_back(static_cast<char>(byte));
        if (byte == 0x09) {
            every_control_written += "\\t";
        } else if (byte == 0x0A) {
            every_control_written += "\\n";
        } else if (byte == 0x0D) {
            every_control_written += "\\r";
        } else {
            static constexpr const char* digits = "0123456789ABCDEF";
            every_control_written += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
        }
    }
    std::string high;
    std::string high_written;
    for (int byte = 0x80; byte <= 0xC0; ++byte) {
        high.push_back(static_cast<char>(byte));
        static constexpr const char* digits = "0123456789ABCDEF";
        high_written += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
    }
    std::string top;
    std::string top_written;
    for (int byte = 0xC1; byte <= 0xFF; ++byte) {
        top.push_back(static_cast<char>(byte));
        static constexpr const char* digits = "0123456789ABCDEF";
        top_written += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
    }
    const std::vector<EscapeCase> cases{
        {"empty", "", ""},
        {"plain", "ATZ", "ATZ"},
        {"tab", "A\tB", "A\\tB"},
        {"newline", "A\nB", "A\\nB"},
        {"carriage return", "AT\r", "AT\\r"},
        {"0x01", "\x01", "\\x01"},
        {"0x07", "\a", "\\x07"},
        {"0x1B", "\x1b", "\\x1B"},
        {"0x1F", "\x1f", "\\x1F"},
        {"0x0B and 0x0C", "\v\f", "\\x0B\\x0C"},
        {"every control byte", every_control, every_control_written},
        {"space", " ", " "},
        {"0x7E", "~", "~"},
        {"0x7F as itself", "\x7f", "\x7f"},
        {"0x80", "\x80", "\\x80"},
        {"0xA0", "\xa0", "\\xA0"},
        {"0xFF", "\xff", "\\xFF"},
        {"0x80 to 0xC0", high, high_written},
        {"0xC1 to 0xFF", top, top_written},
        {"quote and backslash unchanged", "say \"\\\" now", "say \"\\\" now"},
        {"ends at the first NUL", std::string("AT\0Z", 4), "AT"},
        {"66 bytes without NUL cut after 65", sixty_six, sixty_five},
        {"65 bytes and a NUL whole", sixty_five, sixty_five},
        {"66th byte an escape is not rendered", sixty_five + "\r", sixty_five},
        {"65 control bytes", std::string(65, '\x01') + "Z",
         [] {
             std::string s;
             for (int i = 0; i < 65; ++i) {
                 s += "\\x01";
             }
             return s;
         }()},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(escaped(c.field), c.written) << c.what;
    }
}

TEST(WriteEscaped, WidthBoundsTheRenderedBytes)
{
    StringSink sink;
    TextWriter out(sink);
    write_escaped(out, "ABCDEF", 4);
    out.put('|');
    write_escaped(out, "AB", 4);
    out.put('|');
    write_escaped(out, "\r\r\r\r", 3);
    out.flush();
    EXPECT_EQ(sink.text(), "ABC|AB|\\r\\r");
}

TEST(ToPathForm, ReplacesEveryBackslashAndNothingElse)
{
    struct Case {
        std::string field;
        std::string path;
    };
    const std::vector<Case> cases{
        {"", ""},
        {"C:\\NEWS\\LOG.TXT", "C:/NEWS/LOG.TXT"},
        {"\\\\server\\share\\", "//server/share/"},
        {"no backslash/already", "no backslash/already"},
        {"\"quoted\" \t\r\x7f\x80\xff", "\"quoted\" \t\r\x7f\x80\xff"},
        {std::string("A\\B\0C\\D", 7), "A/B"},
        {std::string(66, '\\'), std::string(66, '/')},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> field(long_text_size, 0);
        std::copy_n(c.field.begin(), std::min(c.field.size(), field.size()), field.begin());
        const LongText text = LongText::decode(field);
        EXPECT_EQ(to_path_form(text).view(), c.path) << c.field;
        // The original is left as it was: path form is made just before writing.
        EXPECT_EQ(text.view(), c.field.substr(0, std::min<std::size_t>(c.field.find('\0'), 66)));
    }
}

TEST(WriteAddressLine, PointOnlyWhenAboveZero)
{
    struct Case {
        NodeAddress address;
        std::string line;
    };
    const std::vector<Case> cases{
        {{.zone = 1, .net = 234, .node = 56, .point = 0}, "Node\t\t1:234/56\n"},
        {{.zone = 1, .net = 234, .node = 56, .point = -1}, "Node\t\t1:234/56\n"},
        {{.zone = 1, .net = 234, .node = 56, .point = -7}, "Node\t\t1:234/56\n"},
        {{.zone = 1, .net = 234, .node = 56, .point = 3}, "Node\t\t1:234/56.3\n"},
        {{.zone = 1, .net = 2, .node = 3, .point = 1}, "Node\t\t1:2/3.1\n"},
        {{.zone = -1, .net = -1, .node = -1, .point = -1}, "Node\t\t-1:-1/-1\n"},
        {{.zone = 32767, .net = -32768, .node = 0, .point = 32767}, "Node\t\t32767:-32768/0.32767\n"},
    };
    for (const Case& c : cases) {
        StringSink sink;
        TextWriter out(sink);
        write_address_line(out, "Node", c.address);
        out.flush();
        EXPECT_EQ(sink.text(), c.line);
    }
}

} // namespace
} // namespace cfgshow
