// Whole listings of two fixture-built files, compared byte for byte with
// listings written out by hand (tests/golden/).

#include "listing/listing_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace cfgshow::test {
namespace {

std::string golden(const std::string& name)
{
    std::ifstream in(std::string(CFGSHOW_SOURCE_DIR) + "/tests/golden/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read golden file " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Golden, EveryTableAndEveryTextEmpty)
{
    const Listed listed = list_fixture(fixture::CompiledFile{}, "EMPTY.SYS");
    EXPECT_TRUE(listed.result.listed_whole());
    EXPECT_EQ(listed.text, golden("empty.lst"));
}

TEST(Golden, RichFileWithEveryStatementAndOption)
{
    const Listed listed = list_fixture(rich_file(), "RICH.SYS");
    EXPECT_TRUE(listed.result.listed_whole());
    EXPECT_EQ(listed.text, golden("rich.lst"));
}

} // namespace
} // namespace cfgshow::test
