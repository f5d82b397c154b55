// Replays the fuzzing corpora and every input the fuzzers ever found fault
// with through the same entry points as the fuzzers, in every build: the
// listing's (one_input.h) and the driver's (one_run.h); and checks that the
// bytes of a run's script, as the seeds of the driver's corpus are written,
// give that script back.

#include "one_input.h"
#include "one_run.h"

#include <gtest/gtest.h>

#include <cerrno>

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

// Every setting of a file that the layout holds, each one away from its
// default, so that one the bytes lose shows: a seed written with it would
// not try what it was written for.
TEST(FuzzRun, ScriptComesBackFromItsBytes)
{
    RunScript script{.output_error = ENOSPC, .output_accepted = 700, .output_buffer = 1024};
    const std::vector<std::uint8_t> bytes(3000, 7);
    script.files = {
        {.name = "fails.sys",
         .exists = true,
         .setup = {.bytes = bytes, .piece = 1, .readable = 2500, .read_error = EIO}},
        {.name = "stops", .exists = true, .setup = {.bytes = bytes, .can_seek = false, .piece = 256, .readable = 1000}},
        {.name = "unsized", .exists = true, .setup = {.bytes = {}, .piece = 1, .size_known = false}},
        {.name = "missing", .exists = false, .setup = {.piece = 1}},
    };
    const RunScript back = decode_run(encode_run(script));
    EXPECT_EQ(back.output_error, script.output_error);
    EXPECT_EQ(back.output_accepted, script.output_accepted);
    EXPECT_EQ(back.output_buffer, script.output_buffer);
    ASSERT_EQ(back.files.size(), script.files.size());
    for (std::size_t i = 0; i < script.files.size(); ++i) {
        const RunScript::File& file = script.files[i];
        const RunScript::File& got = back.files[i];
        SCOPED_TRACE(file.name);
        EXPECT_EQ(got.name, file.name);
        EXPECT_EQ(got.exists, file.exists);
        EXPECT_EQ(got.setup.bytes, file.setup.bytes);
        EXPECT_EQ(got.setup.can_seek, file.setup.can_seek);
        EXPECT_EQ(got.setup.piece, file.setup.piece);
        EXPECT_EQ(got.setup.readable, file.setup.readable);
        EXPECT_EQ(got.setup.read_error, file.setup.read_error);
        EXPECT_EQ(got.setup.size_known, file.setup.size_known);
    }
}

} // namespace
} // namespace cfgshow::test
