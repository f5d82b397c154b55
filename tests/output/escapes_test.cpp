// How a file's name is shown, in the listing and in the diagnostics.

#include "output/escapes.h"
#include "output/string_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cfgshow::test {
namespace {

struct Case {
    const char* what;
    std::string name;
    std::string shown;
};

void expect_shown(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        StringSink sink;
        TextWriter out(sink);
        put_shown_name(out, c.name);
        out.flush();
        EXPECT_EQ(sink.text(), c.shown) << c.what;
    }
}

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

TEST(PutShownName, EscapesWhatIsNoValidUtf8AndTheC1AndBidirectionalControls)
{
    expect_shown({
        {"a right-to-left override, which shows report<RLO>sys.exe as reportexe.sys", "report\xE2\x80\xAEsys.exe",
         "REPORT\\xE2\\x80\\xAESYS.EXE"},
        {"C1 controls in UTF-8, CSI among them", "\xC2\x80\xC2\x9B\xC2\x9F", "\\xC2\\x80\\xC2\\x9B\\xC2\\x9F"},
        {"the first character past them", "\xC2\xA0", "\xC2\xA0"},
        {"every bidirectional control",
         "\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD"
         "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
         "\\xD8\\x9C\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD"
         "\\xE2\\x81\\xA6\\xE2\\x81\\xA7\\xE2\\x81\\xA8\\xE2\\x81\\xA9"},
        {"the neighbours of each, which stay",
         "\xD8\x9B\xD8\x9D\xE2\x80\x8D\xE2\x80\x90\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
         "\xD8\x9B\xD8\x9D\xE2\x80\x8D\xE2\x80\x90\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
        {"a raw CSI and other bytes that begin no character", "a\x9B[2J\x80\xBF\xC0\xC1\xF5\xFF",
         "A\\x9B[2J\\x80\\xBF\\xC0\\xC1\\xF5\\xFF"},
        {"overlong forms", "\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF", "\\xC0\\xAF\\xE0\\x80\\xAF\\xF0\\x80\\x80\\xAF"},
        {"the smallest of each length, which are not overlong", "\xC2\x80x\xE0\xA0\x80\xF0\x90\x80\x80",
         "\\xC2\\x80X\xE0\xA0\x80\xF0\x90\x80\x80"},
        {"a surrogate, and the last character before them", "\xED\xA0\x80\xED\x9F\xBF", "\\xED\\xA0\\x80\xED\x9F\xBF"},
        {"past U+10FFFF, and U+10FFFF itself", "\xF4\x90\x80\x80\xF4\x8F\xBF\xBF",
         "\\xF4\\x90\\x80\\x80\xF4\x8F\xBF\xBF"},
        {"sequences cut short by a byte that goes on none, and by the end", "x\xE2\x80y\xF0\x9F\x98",
         "X\\xE2\\x80Y\\xF0\\x9F\\x98"},
        {"a cut sequence before a whole one", "\xE2\xE2\x80\xAE", "\\xE2\\xE2\\x80\\xAE"},
    });
}

} // namespace
} // namespace cfgshow::test
