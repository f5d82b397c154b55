// How a file's name is shown, in the listing and in the diagnostics.

#include "output/escapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cfgshow::test {
namespace {

TEST(PutShownName, UpperCasesOnlyTheLettersAToZAndEscapesEveryControlByte)
{
    struct Case {
        const char* what;
        std::string name;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"empty", "", ""},
        {"lower case", "kestal.sys", "KESTAL.SYS"},
        {"other printable bytes", "a-z_A-Z 09 `{@[~\\\"", "A-Z_A-Z 09 `{@[~\\\""},
        {"UTF-8 letters and other high bytes", "\xC3\xA9t\xC3\xA9 \xCE\xA9\x80\xFF",
         "\xC3\xA9T\xC3\xA9 \xCE\xA9\x80\xFF"},
        {"a forged line", "n\nSystem\t\tEvil\n#.sys", "N\\nSYSTEM\\t\\tEVIL\\n#.SYS"},
        {"a terminal's colour command", "\x1b[31mred", "\\x1B[31MRED"},
        {"every control byte",
         "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
         "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f",
         "\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\t\\n\\x0B\\x0C\\r\\x0E\\x0F"
         "\\x10\\x11\\x12\\x13\\x14\\x15\\x16\\x17\\x18\\x19\\x1A\\x1B\\x1C\\x1D\\x1E\\x1F"},
        {"DEL", "a\x7f", "A\\x7F"},
    };
    for (const Case& c : cases) {
        StringSink sink;
        TextWriter out(sink);
        put_shown_name(out, c.name);
        out.flush();
        EXPECT_EQ(sink.text(), c.shown) << c.what;
    }
}

} // namespace
} // namespace cfgshow::test
