// The text helpers of the listing: write_escaped, to_path_form and
// write_address_line, each over a table of cases.

#include "listing/listing_support.h"
#include "listing/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cfgshow::test {
namespace {

// Tests three text helpers on their own, without building or listing a file. Escaping and path
// form are fed raw 66-byte fields, padded with NULs or cut to size and then decoded, so the cases
// also cover where a field's text ends. What a helper writes is captured through written_by, while
// to_path_form returns its result and is compared directly. The modem string and path tests rely
// on the same rules in whole listings.
std::string escaped(const std::string& field_bytes)
{
    std::vector<std::uint8_t> field(long_text_size, 0);
    std::copy_n(field_bytes.begin(), std::min(field_bytes.size(), field.size()), field.begin());
    const LongText text = LongText::decode(field);
    return written_by([&](TextWriter& out) { write_escaped(out, text.view(), LongText::width); });
}

// Tab, newline and carriage return have letter escapes; the other control bytes and all bytes from
// 0x80 up become a backslash, an x and two upper-case digits. 0x7F lies between the two ranges and
// is written as itself. Quotes and backslashes are not escaped, so the output cannot always be
// turned back into the field.
TEST(WriteEscaped, RendersEachByteInItsEscapedForm)
{
    struct Case {
        const char* what;
        std::string field; // the bytes of the 66-byte field (cut or padded with NULs)
        std::string written;
    };
    // One less than the field width, which is the most that write_escaped renders when given that
    // width.
    const std::string sixty_five(65, 'A');
    const std::vector<Case> cases{
        {"empty", "", ""},
        {"plain", "ATZ", "ATZ"},
        {"tab", "A\tB", "A\\tB"},
        {"newline", "A\nB", "A\\nB"},
        {"carriage return", "AT\r", "AT\\r"},
        {"every control byte",
         "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
         "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f",
         "\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\t\\n\\x0B\\x0C\\r\\x0E\\x0F"
         "\\x10\\x11\\x12\\x13\\x14\\x15\\x16\\x17\\x18\\x19\\x1A\\x1B\\x1C\\x1D\\x1E\\x1F"},
        {"space", " ", " "},
        {"0x7E", "~", "~"},
        {"0x7F as itself", "\x7f", "\x7f"},
        {"bytes from 0x80 up", "\x80\x81\x9f\xa0\xab\xc0\xc1\xde\xfe\xff",
         "\\x80\\x81\\x9F\\xA0\\xAB\\xC0\\xC1\\xDE\\xFE\\xFF"},
        {"quote and backslash unchanged", "say \"\\\" now", "say \"\\\" now"},
        {"ends at the first NUL", std::string("AT\0Z", 4), "AT"},
        {"66 bytes without NUL cut after 65", std::string(66, 'A'), sixty_five},
        {"65 bytes and a NUL whole", sixty_five, sixty_five},
        {"66th byte an escape is not rendered", sixty_five + "\r", sixty_five},
        {"65 control bytes", std::string(65, '\x01') + "Z", repeated("\\x01", 65)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escaped(c.field), c.written) << c.what;
    }
}

// The width works like a buffer size that includes a closing NUL: at most width - 1 bytes of text
// are rendered. Width 4 cuts ABCDEF to ABC but leaves AB whole, and width 3 renders two of the
// four carriage returns, each as two characters. Width 0 writes nothing, so the subtraction must
// not wrap round to a huge limit.
TEST(WriteEscaped, WidthBoundsTheRenderedBytes)
{
    const std::string written = written_by([](TextWriter& out) {
        write_escaped(out, "ABCDEF", 4);
        // The bars mark where each call ends, so that text cannot shift unnoticed from one call to
        // the next.
        out.put('|');
        write_escaped(out, "AB", 4);
        out.put('|');
        write_escaped(out, "\r\r\r\r", 3);
        out.put('|');
        write_escaped(out, "AB", 0);
    });
    EXPECT_EQ(written, "ABC|AB|\\r\\r|");
}

// Unlike write_escaped, this leaves control and high bytes alone and has no 65-byte limit: all 66
// backslashes of a full field are replaced. Text still ends at the first NUL, so the seven-byte
// case gives A/B and drops the rest.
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
        // Copies at most a field's worth; a shorter text leaves the zero padding behind it, which
        // ends the text on decoding.
        std::copy_n(c.field.begin(), std::min(c.field.size(), field.size()), field.begin());
        const LongText text = LongText::decode(field);
        EXPECT_EQ(to_path_form(text).view(), c.path) << c.field;
        // The original is left as it was: path form is made just before writing.
        EXPECT_EQ(text.view(), c.field.substr(0, std::min<std::size_t>(c.field.find('\0'), 66)));
    }
}

// A point of 0 or below is left out, and 1 is the smallest one written. There is no special word
// for an address whose parts are all -1: it is written as -1:-1/-1, where a FidoAlias would say
// local. The last case takes the 16-bit limits through unchanged.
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
        EXPECT_EQ(written_by([&](TextWriter& out) { write_address_line(out, "Node", c.address); }), c.line);
    }
}

} // namespace
} // namespace cfgshow::test
