// Replays the fuzzing corpus and every input the fuzzer ever found fault
// with through the same entry point as the fuzzer, in every build.

#include "one_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace cfgshow::test {
namespace {

void replay_directory(const std::filesystem::path& directory)
{
    ASSERT_TRUE(std::filesystem::is_directory(directory)) << directory;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (!entry.is_regular_file() || entry.path().filename().string().starts_with(".")) {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        list_one_input(bytes);
    }
}

TEST(FuzzReplay, SeedCorpus) { replay_directory(std::filesystem::path(CFGSHOW_SOURCE_DIR) / "fuzz/corpus"); }

TEST(FuzzReplay, Regressions) { replay_directory(std::filesystem::path(CFGSHOW_SOURCE_DIR) / "fuzz/regressions"); }

} // namespace
} // namespace cfgshow::test
