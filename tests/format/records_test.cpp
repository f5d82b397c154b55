#include "fixture/compiled_file_builder.h"
#include "format/records.h"

#include <gtest/gtest.h>

namespace cfgshow {
namespace {

TEST(Records, HeaderIsItsFixedSize)
{
    EXPECT_EQ(fixture::CompiledFile{}.build().size(), header_size);
}

} // namespace
} // namespace cfgshow
