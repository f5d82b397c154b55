// Replays the fuzzing corpora and every input the fuzzers ever found fault
// with through the same entry points as the fuzzers, in every build: the
// listing's (one_input.h) and the driver's (one_run.h).

#include "one_input.h"
#include "one_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace cfgshow::test {
namespace {

const std::filesystem::path fuzz_dir = std::filesystem::path(CFGSHOW_SOURCE_DIR) / "fuzz";

// Replays each file of `directory` but the hidden ones; returns how many.
template <typename Replay>
int replay_directory(const std::filesystem::path& directory, Replay replay)
{
    EXPECT_TRUE(std::filesystem::is_directory(directory)) << directory;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (!entry.is_regular_file() || entry.path().filename().string().starts_with(".")) {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        replay(bytes);
        ++replayed;
    }
    return replayed;
}

int replay_listings(const std::filesystem::path& directory)
{
    return replay_directory(directory, [](const std::vector<std::uint8_t>& bytes) { list_one_input(bytes); });
}

int replay_runs(const std::filesystem::path& directory)
{
    return replay_directory(directory, [](const std::vector<std::uint8_t>& bytes) { run_one_script(bytes); });
}

TEST(FuzzReplay, SeedCorpora)
{
    EXPECT_GT(replay_listings(fuzz_dir / "corpus/listing"), 0);
    EXPECT_GT(replay_runs(fuzz_dir / "corpus/run"), 0);
}

// A target may have no regression of its own yet, but a replay of none at
// all would pass while it replays nothing.
TEST(FuzzReplay, Regressions)
{
    const int replayed = replay_listings(fuzz_dir / "regressions/listing") + replay_runs(fuzz_dir / "regressions/run");
    EXPECT_GT(replayed, 0);
}

} // namespace
} // namespace cfgshow::test
