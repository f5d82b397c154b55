// The blocks in which the listing goes to a pipe: the limit the system reads
// out, and what a pipe that is enlarged, or that the system refuses to
// enlarge, gives.

#include "driver/pipe_blocks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace cfgshow::test {
namespace {

constexpr std::size_t kib = 1024;

TEST(PipeSizeLimit, IsTheNumberTheTextBeginsWith)
{
    EXPECT_EQ(pipe_size_limit_of("1048576\n"), 1048576U);
    EXPECT_EQ(pipe_size_limit_of("4096"), 4096U);
    // A text cut short gives the number it holds, and one with more after
    // its number that number.
    EXPECT_EQ(pipe_size_limit_of("10485"), 10485U);
    EXPECT_EQ(pipe_size_limit_of("1"), 1U);
    EXPECT_EQ(pipe_size_limit_of("65536 bytes"), 65536U);
    EXPECT_EQ(pipe_size_limit_of(""), std::nullopt);
    EXPECT_EQ(pipe_size_limit_of("\n"), std::nullopt);
    EXPECT_EQ(pipe_size_limit_of("-1\n"), std::nullopt);
    EXPECT_EQ(pipe_size_limit_of("99999999999999999999999\n"), std::nullopt);
}

TEST(PipeSizeLimit, OfThisSystemIsReadWhereItHasOne)
{
    std::ifstream file("/proc/sys/fs/pipe-max-size");
    if (!file) {
        GTEST_SKIP() << "the system has no /proc/sys/fs/pipe-max-size";
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::optional<std::size_t> limit = pipe_size_limit_of(text);
    ASSERT_TRUE(limit.has_value()) << text;
    EXPECT_GE(*limit, 4 * kib);
}

TEST(PipeBlockSize, EnlargesAPipeAsFarAsItMayAndTakesWhatTheSystemGives)
{
    struct Case {
        const char* what;
        int pipe_size;
        std::optional<std::size_t> limit;
        int enlarged;             // what enlarging gives: the new size, or -1 for a refusal
        std::optional<int> asked; // the size asked for, where the pipe is enlarged
        std::size_t block;
    };
    const std::vector<Case> cases{
        {"the default pipe, enlarged to 1 MiB", 64 * kib, 1024 * kib, 1024 * kib, 1024 * kib, 256 * kib},
        {"no limit to read", 64 * kib, std::nullopt, 1024 * kib, 1024 * kib, 256 * kib},
        {"a limit below 1 MiB, asked for", 64 * kib, 512 * kib, 512 * kib, 512 * kib, 256 * kib},
        {"a refusal leaves the pipe as it is", 64 * kib, 1024 * kib, -1, 1024 * kib, 64 * kib},
        {"a refused small pipe still gets the default blocks", 16 * kib, 1024 * kib, -1, 1024 * kib, 64 * kib},
        {"enlarged less than asked", 64 * kib, 1024 * kib, 128 * kib, 1024 * kib, 128 * kib},
        {"already as large as the limit", 256 * kib, 256 * kib, 0, std::nullopt, 256 * kib},
        {"larger than asked", 4096 * kib, 1024 * kib, 0, std::nullopt, 256 * kib},
        {"of a size that cannot be told", -1, 1024 * kib, 0, std::nullopt, 64 * kib},
        {"of size 0, enlarged", 0, 1024 * kib, 1024 * kib, 1024 * kib, 256 * kib},
        {"of size 0, refused", 0, 1024 * kib, -1, 1024 * kib, 64 * kib},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<int> asked;
        const std::size_t block = pipe_block_size(c.pipe_size, c.limit, [&](int size) {
            asked = size;
            return c.enlarged;
        });
        EXPECT_EQ(block, c.block);
        EXPECT_EQ(asked, c.asked);
    }
}

} // namespace
} // namespace cfgshow::test
