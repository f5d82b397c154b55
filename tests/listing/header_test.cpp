// The comment block of a listing.

#include "listing/listing_support.h"
#include "listing/sections.h"

#include <gtest/gtest.h>

namespace cfgshow::test {
namespace {

// Checks the comment block that opens a listing: the file's name and revision, its title and size,
// and one line for each table. The table test fills a header by hand and passes it straight to
// write_listing_header, which allows counts and offsets that need not match any file. The other
// two tests list a fixture through the whole path and cut the lines in question out of the result,
// so they also cover how the title is read and how the name is passed on.
std::string header_block(const CompiledHeader& header, std::string_view name = "X.SYS")
{
    return written_by([&](TextWriter& out) { write_listing_header(name, header, out); });
}

TEST(CommentBlock, CountsAndOffsetsOfEachTableInTheListingsOrder)
{
    // Every count differs and so does every offset, so that a line showing
    // another table's entry cannot pass.
    CompiledHeader header;
    header.revision = 7;
    // Size and counts are signed and written in decimal, so negative values appear with their
    // sign.
    header.file_size = -5;
    // The title ends at its first NUL, so the X behind it must not appear.
    header.title = FixedText<80>::decode(std::vector<std::uint8_t>{'T', 'i', 't', 'l', 'e', 0, 'X'});
    header.table(Table::aka) = {.count = 1, .offset = 0};
    header.table(Table::node_alias) = {.count = 2, .offset = 1834};
    // Offsets are written as unsigned 32-bit hexadecimal with upper-case digits and no leading
    // zeros: -1 becomes 0xFFFFFFFF, and the 1834 above becomes 0x72A.
    header.table(Table::uucp_host) = {.count = -1, .offset = -1};
    header.table(Table::name) = {.count = 4, .offset = 0x7FFFFFFF};
    header.table(Table::fido_alias) = {.count = -32768, .offset = static_cast<std::int32_t>(0x80000000U)};
    header.table(Table::forward) = {.count = 32767, .offset = 0x10};
    header.table(Table::attach) = {.count = 7, .offset = 0xABCDEF};
    header.table(Table::expire) = {.count = 8, .offset = 0x1000};
    header.table(Table::text) = {.count = 9, .offset = 9};
    header.table(Table::fido) = {.count = 10, .offset = 0xFFFF};
    header.table(Table::trash) = {.count = -3, .offset = -2};
    // The NodeName line is the one table line without a full stop; that is the expected format.
    // The full stop and blank line after the Trash line also matter elsewhere, since body_start
    // looks for them to find where the statements begin.
    EXPECT_EQ(header_block(header), "#\n"
                                    "# X.SYS is a revision 7 kestal.sys file.\n"
                                    "# Title\n"
                                    "# Filesize = -5 bytes.\n"
                                    "#\n"
                                    "# 1 Aka commands beginning at offset 0x0.\n"
                                    "# 2 NodeName alias statements beginning at offset 0x72A\n"
                                    "# -1 UucpHost commands beginning at offset 0xFFFFFFFF.\n"
                                    "# 4 Name commands beginning at offset 0x7FFFFFFF.\n"
                                    "# -32768 FidoAlias commands beginning at offset 0x80000000.\n"
                                    "# 32767 Forward commands beginning at offset 0x10.\n"
                                    "# 7 Attach commands beginning at offset 0xABCDEF.\n"
                                    "# 8 Expire commands beginning at offset 0x1000.\n"
                                    "# 9 Text commands beginning at offset 0x9.\n"
                                    "# 10 Fido commands beginning at offset 0xFFFF.\n"
                                    "# -3 Trashed newsgroups beginning at offset 0xFFFFFFFE.\n"
                                    "\n");
}

TEST(CommentBlock, TitleOfEightyBytesWithoutNulIsWrittenWhole)
{
    const std::string title = std::string(79, 't') + "Z";
    fixture::CompiledFile f;
    // The text is longer than the field on purpose; only its first 80 bytes, up to and including
    // the Z, may be listed.
    f.title = title + "spill";
    f.file_size = 1834; // the title must not run into the file_size field
    const std::string text = list_fixture(f, "T.SYS").text;
    // The fixture has no Aka records, so the table lines start with a count of 0, and the cut
    // keeps just the lines before them.
    EXPECT_EQ(text.substr(0, text.find("#\n# 0 Aka")),
              "#\n# T.SYS is a revision 7 kestal.sys file.\n# " + title + "\n# Filesize = 1834 bytes.\n");
}

// Upper-casing has to come before escaping: the tab is written as a backslash and a small t, which
// would turn into a capital T if the order were reversed.
TEST(CommentBlock, ShowsTheWholeNameUpperCasedAndEscaped)
{
    // The path stays, backslashes and all; only a to z are upper-cased, and
    // a control byte is escaped.
    const std::string text = list_fixture(fixture::CompiledFile{}, "c:\\Dir\\kestal\t1.sys").text;
    // The first newline is at index 1, right after the opening hash, so the search from index 2
    // finds the end of the second line.
    EXPECT_EQ(text.substr(0, text.find('\n', 2) + 1),
              "#\n# C:\\DIR\\KESTAL\\t1.SYS is a revision 7 kestal.sys file.\n");
}

} // namespace
} // namespace cfgshow::test
