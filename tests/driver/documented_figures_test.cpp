// The figures that the README and the manual page state, against the
// program's own: a document that says otherwise fails here, not in a user's
// hands.

#include "driver/input_file.h"
#include "format/byte_stream.h"
#include "format/records.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cfgshow::test {
namespace {

// The document with each run of white space made one space, so that a
// phrase is found however its lines are wrapped.
std::string document(const std::string& name)
{
    std::ifstream file(std::string(CFGSHOW_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::string joined;
    for (const char c : text.str()) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (!space) {
            joined += c;
        } else if (!joined.empty() && joined.back() != ' ') {
            joined += ' ';
        }
    }
    return joined;
}

std::string mebibytes(std::size_t size) { return std::to_string(size >> 20U) + " MiB"; }
std::string kibibytes(std::size_t size) { return std::to_string(size >> 10U) + " KiB"; }

TEST(DocumentedFigures, AreTheProgramsOwn)
{
    const std::string limit = mebibytes(unseekable_input_limit);
    const std::string first_block = kibibytes(unseekable_first_block);
    const std::string read_buffer = kibibytes(ByteStream::default_capacity);
    const std::string header = std::to_string(header_size) + " bytes";
    struct Document {
        std::string name;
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
            EXPECT_NE(text.find(phrase), std::string::npos) << each.name << " does not say \"" << phrase << '"';
        }
    }
}

} // namespace
} // namespace cfgshow::test
