// The size of an open file that can seek: a regular file's as the system
// gives it, a block device's from the offset of its end.

#include "driver/file_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace cfgshow::test {
namespace {

TEST(SizeOfOpenFile, OfABlockDeviceIsWhereItEndsAndOfARegularFileItsStatusSize)
{
    struct Case {
        const char* what;
        bool block_device;
        std::int64_t status_size;
        std::int64_t end; // what seeking to the end gives
        std::optional<std::uint64_t> size;
        bool sought;
    };
    const std::int64_t image = std::int64_t{100} << 20U;
    const std::vector<Case> cases{
        {"a regular file", false, 3326, 0, 3326, false},
        {"an empty regular file", false, 0, 0, 0, false},
        {"a regular file of more than 4 GiB", false, std::int64_t{5} << 30U, 0, std::uint64_t{5} << 30U, false},
        {"a regular file of a size that cannot be", false, -1, 0, std::nullopt, false},
        {"a loop device of 100 MiB", true, 0, image, image, true},
        {"a block device that cannot seek to its end", true, 0, -1, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool sought = false;
        const std::optional<std::uint64_t> size = size_of_open_file(c.block_device, c.status_size, [&] {
            sought = true;
            return c.end;
        });
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(sought, c.sought);
    }
}

} // namespace
} // namespace cfgshow::test
