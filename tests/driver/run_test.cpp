// The driver loop over files of the tests' own making: which files are
// opened, what the run ends with, and in what order the streams get their
// text. The system's files are left out, so that each test shows only the
// behaviour in play.

#include "driver/check_file.h"
#include "driver/input_file.h"
#include "driver/outcome_files.h"
#include "driver/report_support.h"
#include "driver/run.h"
#include "fixture/compiled_file_builder.h"
#include "fixture/example_file.h"
#include "fixture/fake_files.h"
#include "format/byte_stream.h"
#include "format/uninitialized_buffer.h"
#include "output/string_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace cfgshow::test {
namespace {

using fixture::FailingSink;
using fixture::FakeFile;
using fixture::FakeFiles;
using fixture::FakeFileSetup;

// Endless input, like `yes`, counting what was taken of it: input that
// cannot seek, or a file that can but whose size reads 0.
class EndlessInput final : public InputFile {
public:
    EndlessInput(std::size_t& taken, bool can_seek) : taken_(taken), can_seek_(can_seek) {}

    [[nodiscard]] bool can_seek() const override { return can_seek_; }
    std::size_t read_at(std::uint64_t, std::span<std::uint8_t>) override { return 0; }
    std::optional<std::uint64_t> size() override { return 0; }

    std::size_t read_next(std::span<std::uint8_t> into) override
    {
        std::fill(into.begin(), into.end(), 'y');
        taken_ += into.size();
        return into.size();
    }

private:
    std::size_t& taken_;
    bool can_seek_;
};

// Input for which memory runs out: its reads throw, as the C++ library does
// where an allocation fails. Counts the inputs still open.
class InputWithoutMemory final : public InputFile {
public:
    explicit InputWithoutMemory(int& open) : open_(open) { ++open_; }
    InputWithoutMemory(const InputWithoutMemory&) = delete;
    InputWithoutMemory& operator=(const InputWithoutMemory&) = delete;
    InputWithoutMemory(InputWithoutMemory&&) = delete;
    InputWithoutMemory& operator=(InputWithoutMemory&&) = delete;
    ~InputWithoutMemory() override { --open_; }

    [[nodiscard]] bool can_seek() const override { return false; }
    std::size_t read_at(std::uint64_t, std::span<std::uint8_t>) override { return 0; }
    std::optional<std::uint64_t> size() override { return std::nullopt; }
    std::size_t read_next(std::span<std::uint8_t>) override { throw std::bad_alloc(); }

private:
    int& open_;
};

struct RunResult {
    int status = 0;
    std::string out;
    std::string err;
};

RunResult run_over(FakeFiles& files, std::vector<const char*> names)
{
    StringSink out_sink;
    StringSink err_sink;
    TextWriter out(out_sink);
    TextWriter err(err_sink);
    const int status = run(names, files.opener(), out, err);
    EXPECT_EQ(files.misuses, std::vector<std::string>{});
    return {.status = status, .out = out_sink.text(), .err = err_sink.text()};
}

std::vector<std::uint8_t> valid_bytes() { return fixture::example_file().build().bytes; }

TEST(Run, FileThatCannotBeOpenedOrSizedFailsTheRunOnItsOwn)
{
    struct Case {
        const char* name;
        bool exists;
        std::string diagnostic;
    };
    const std::vector<Case> cases{
        {"missing.sys", false, "cfgshow: unable to fopen MISSING.SYS\n"},
        {"nosize.sys", true, "cfgshow: unable to fstat() NOSIZE.SYS.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFiles files;
        files.entries["good.sys"] = {.bytes = valid_bytes()};
        if (c.exists) {
            files.entries[c.name] = {.bytes = valid_bytes(), .size_known = false};
        }
        const RunResult alone = run_over(files, {"good.sys"});
        const RunResult result = run_over(files, {c.name, "good.sys"});
        EXPECT_EQ(after_banner(result.err), c.diagnostic);
        // Nothing of the file is listed, and the next one whole.
        EXPECT_EQ(result.out, alone.out);
        EXPECT_TRUE(alone.out.starts_with("#\n# GOOD.SYS is a revision 7 kestal.sys file.\n")) << alone.out;
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(alone.status, 0);
    }
}

TEST(CheckAndList, FileSizeOfZeroOrLessIsNoSizeToCheckAndTheFileIsListedWhole)
{
    for (const std::int32_t file_size : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(file_size);
        fixture::CompiledFile file = fixture::example_file();
        file.file_size = file_size;
        const std::vector<std::uint8_t> bytes = file.build().bytes;
        MemorySource source(bytes);
        StringSink sink;
        TextWriter out(sink);
        EXPECT_EQ(check_and_list(source, "FILE.SYS", out).outcome, Outcome::listed);
        out.flush();
        EXPECT_NE(sink.text().find("# Filesize = " + std::to_string(file_size) + " bytes.\n"), std::string::npos);
        EXPECT_TRUE(sink.text().ends_with("\n\n\n\n")) << sink.text();
    }
}

TEST(Run, BannerGoesOutBeforeTheFirstListingWhereBothStreamsShareAFile)
{
    FakeFiles files;
    files.entries["good.sys"] = {.bytes = valid_bytes()};
    StringSink shared;
    TextWriter out(shared);
    TextWriter err(shared);
    const std::vector<const char*> names{"good.sys"};
    EXPECT_EQ(run(names, files.opener(), out, err), 0);
    EXPECT_NE(after_banner(shared.text()).rfind("#\n# GOOD.SYS is", 0), std::string::npos) << shared.text();
}

TEST(Run, FailedWriteEndsTheRunAndIsReportedUnlessTheReaderHasGone)
{
    struct Case {
        int error;
        std::string diagnostic;
    };
    // A reader that has gone needs no word, as SIGPIPE would say none.
    const std::vector<Case> cases{
        {ENOSPC, "cfgshow: error writing standard output: " + std::string(std::strerror(ENOSPC)) + "\n"},
        {EIO, "cfgshow: error writing standard output: " + std::string(std::strerror(EIO)) + "\n"},
        {EPIPE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        FakeFiles files;
        files.entries["a.sys"] = {.bytes = valid_bytes()};
        files.entries["b.sys"] = {.bytes = valid_bytes()};
        FailingSink out_sink(c.error);
        StringSink err_sink;
        TextWriter out(out_sink);
        TextWriter err(err_sink);
        const std::vector<const char*> names{"a.sys", "b.sys"};
        EXPECT_EQ(run(names, files.opener(), out, err), 1);
        EXPECT_EQ(after_banner(err_sink.text()), c.diagnostic);
        EXPECT_EQ(files.opened, std::vector<std::string>{"a.sys"});
    }
}

TEST(Run, InputThatCannotSeekOrWhoseSizeReadsZeroIsListedAsAFileOfItsBytes)
{
    for (const auto& [what, outcome, bytes] : files_of_every_outcome()) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20U}) {
            SCOPED_TRACE(what + ", read " + std::to_string(piece) + " bytes at a time");
            FakeFiles files;
            files.entries["file.sys"] = {.bytes = bytes};
            files.entries["pipe"] = {.bytes = bytes, .can_seek = false, .piece = piece};
            // As a file of procfs or sysfs.
            files.entries["sized 0"] = {.bytes = bytes, .piece = piece, .size_reads_zero = true};
            const RunResult from_file = run_over(files, {"file.sys"});
            for (const char* name : {"pipe", "sized 0"}) {
                SCOPED_TRACE(name);
                const RunResult from_other = run_over(files, {name});
                const std::string shown = name == std::string_view("pipe") ? "PIPE" : "SIZED 0";
                EXPECT_EQ(without(from_other.out, shown), without(from_file.out, "FILE.SYS"));
                EXPECT_EQ(without(from_other.err, shown), without(from_file.err, "FILE.SYS"));
                EXPECT_EQ(from_other.status, from_file.status);
            }
        }
    }
}

TEST(Run, PipedInputLongerThanTheFirstBlockIsListedAsAFileOfItsBytes)
{
    // Past the first block of 64 KiB, so that its bytes are moved into the
    // block of the whole limit, and past the read buffer of the tables; the
    // names fill the listing from its first block to its end.
    fixture::CompiledFile file = fixture::example_file();
    for (int i = 0; i < 4000; ++i) {
        file.names.push_back("name" + std::to_string(i) + " of a long file");
    }
    const std::vector<std::uint8_t> bytes = file.build().bytes;
    ASSERT_GT(bytes.size(), std::size_t{1} << 17U);
    for (const std::size_t piece : {std::size_t{4096}, std::size_t{65'535}, std::size_t{1} << 20U}) {
        SCOPED_TRACE(piece);
        FakeFiles files;
        files.entries["file.sys"] = {.bytes = bytes};
        files.entries["pipe"] = {.bytes = bytes, .can_seek = false, .piece = piece};
        const RunResult from_file = run_over(files, {"file.sys"});
        const RunResult from_pipe = run_over(files, {"pipe"});
        EXPECT_EQ(from_file.status, 0);
        EXPECT_EQ(from_pipe.status, 0);
        EXPECT_EQ(after_banner(from_pipe.err), "");
        EXPECT_TRUE(without(from_pipe.out, "PIPE") == without(from_file.out, "FILE.SYS"));
        EXPECT_NE(from_pipe.out.find("name3999 of a long file"), std::string::npos);
    }
}

TEST(Run, FailedReadIsNamedAfterWhatWasListedAndTheRunGoesOn)
{
    const std::vector<std::uint8_t> bytes = valid_bytes();
    // Inside the NodeName alias table, after its first entry, which the
    // listing shows before the cut.
    const std::size_t in_table = 0x8DA + 40;
    struct Case {
        const char* what;
        FakeFileSetup setup;
        bool listed; // the same listing as of a file that ends where the reads fail
    };
    const std::vector<Case> cases{
        {"in the header", {.bytes = bytes, .readable = 100, .read_error = EIO}, false},
        {"in a table", {.bytes = bytes, .readable = in_table, .read_error = EIO}, true},
        {"of a pipe, read whole before it is listed",
         {.bytes = bytes, .can_seek = false, .piece = 512, .readable = in_table, .read_error = EIO},
         false},
        // The error whose number is 1, the lowest, has its reason too.
        {"refused in a table", {.bytes = bytes, .readable = in_table, .read_error = EPERM}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFiles files;
        files.entries["bad.sys"] = c.setup;
        files.entries["good.sys"] = {.bytes = bytes};
        FakeFiles ending = files;
        ending.entries["bad.sys"].read_error = 0;
        const RunResult result = run_over(files, {"bad.sys", "good.sys"});
        const RunResult ended = run_over(ending, {"bad.sys"});
        EXPECT_EQ(after_banner(result.err),
                  "cfgshow: error reading BAD.SYS: " + std::string(std::strerror(c.setup.read_error)) + ".\n");
        const std::string good = run_over(files, {"good.sys"}).out;
        EXPECT_EQ(result.out, (c.listed ? ended.out : "") + good);
        EXPECT_EQ(result.status, 1);
        if (c.listed) {
            EXPECT_NE(ended.out.find("Alias \"mixx.uucp\""), std::string::npos) << ended.out;
            EXPECT_EQ(ended.out.find("Alias \"gate\""), std::string::npos) << ended.out;
        }
    }
}

TEST(Run, EndlessInputEndsAfterTheLimitWithItsOwnDiagnostic)
{
    for (const bool can_seek : {false, true}) {
        SCOPED_TRACE(can_seek ? "a file whose size reads 0" : "input that cannot seek");
        std::size_t taken = 0;
        StringSink out_sink;
        StringSink err_sink;
        TextWriter out(out_sink);
        TextWriter err(err_sink);
        const std::vector<const char*> names{"yes"};
        const OpenInput open_endless = [&](const char*) { return std::make_unique<EndlessInput>(taken, can_seek); };
        EXPECT_EQ(run(names, open_endless, out, err), 1);
        EXPECT_EQ(after_banner(err_sink.text()), "cfgshow: YES cannot seek and is longer than 64 MiB.\n");
        EXPECT_EQ(out_sink.text(), "");
        EXPECT_GT(taken, unseekable_input_limit);
        EXPECT_LE(taken, unseekable_input_limit + 1);
    }
}

TEST(Run, FileForWhichMemoryRunsOutFailsOnItsOwnAndIsClosed)
{
    FakeFiles files;
    files.entries["good.sys"] = {.bytes = valid_bytes()};
    int open = 0;
    const OpenInput opener = [&](const char* name) -> std::unique_ptr<InputFile> {
        if (std::string_view(name) == "pipe") {
            return std::make_unique<InputWithoutMemory>(open);
        }
        return files.opener()(name);
    };
    StringSink out_sink;
    StringSink err_sink;
    TextWriter out(out_sink);
    TextWriter err(err_sink);
    const std::vector<const char*> names{"pipe", "good.sys"};
    EXPECT_EQ(run(names, opener, out, err), 1);
    EXPECT_EQ(after_banner(err_sink.text()), "cfgshow: not enough memory to list PIPE.\n");
    EXPECT_TRUE(out_sink.text().starts_with("#\n# GOOD.SYS is a revision 7 kestal.sys file.\n")) << out_sink.text();
    EXPECT_EQ(open, 0);
}

TEST(ReadWhole, HasOneBlockForInputItHoldsAndOneOfTheWholeLimitForLonger)
{
    // Input that the first block holds gets that block and no other; longer
    // input one block of the limit, not one that grew past it on the way.
    const std::size_t first_block = unseekable_first_block;
    const std::size_t limit = 200'000;
    struct Case {
        std::size_t size;
        std::size_t capacity;
    };
    for (const Case c : {Case{0, first_block}, Case{3326, first_block}, Case{first_block - 1, first_block},
                         Case{first_block, limit + 1}, Case{70'000, limit + 1}, Case{limit, limit + 1}}) {
        SCOPED_TRACE(c.size);
        const FakeFileSetup setup{.bytes = std::vector<std::uint8_t>(c.size, 'x'), .can_seek = false, .piece = 4096};
        std::vector<std::string> misuses;
        FakeFile input(setup, misuses);
        const WholeInput whole = read_whole(input, limit);
        EXPECT_EQ(misuses, std::vector<std::string>{});
        EXPECT_EQ(whole.end, WholeInput::End::whole);
        EXPECT_EQ(whole.size, c.size);
        EXPECT_EQ(whole.capacity, c.capacity);
    }
}

// GCC says that AddressSanitizer is in the build by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define CFGSHOW_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CFGSHOW_TEST_UNDER_ASAN 1
#endif
#endif

TEST(Memory, ThatCannotBeHadFailsTheFileByValue)
{
#ifdef CFGSHOW_TEST_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer ends the program where an allocation cannot be had";
#else
    // More than any system can give at once.
    const std::size_t too_much = std::numeric_limits<std::size_t>::max() - (std::size_t{1} << 16U);
    // A file read through a buffer; bytes in memory already are read where
    // they lie and need none.
    const FakeFileSetup file_setup{.bytes = valid_bytes()};
    std::vector<std::string> file_misuses;
    FakeFile file(file_setup, file_misuses);
    StringSink sink;
    TextWriter out(sink);
    EXPECT_EQ(check_and_list(file, "FILE.SYS", out, too_much).outcome, Outcome::out_of_memory);
    out.flush();
    EXPECT_EQ(sink.text(), "");
    const std::vector<std::uint8_t> bytes = valid_bytes();
    MemorySource held(bytes);
    EXPECT_EQ(check_and_list(held, "FILE.SYS", out, too_much).outcome, Outcome::listed);

    // Input past the first block, for which the block of the limit is had.
    const FakeFileSetup setup{.bytes = std::vector<std::uint8_t>(70'000, 'x'), .can_seek = false};
    std::vector<std::string> misuses;
    FakeFile input(setup, misuses);
    const WholeInput whole = read_whole(input, too_much - 1);
    EXPECT_EQ(whole.end, WholeInput::End::out_of_memory);
    EXPECT_EQ(whole.bytes, nullptr);
    EXPECT_EQ(whole.size, 0U);
    EXPECT_EQ(whole.capacity, 0U);
#endif
}

// Outside the program's own path, as in the tests and the fuzzer, a read
// buffer that cannot be had throws as new would.
TEST(Memory, ThatCannotBeHadThrowsForTheBuffersThatAreHadAsNewHasThem)
{
#ifdef CFGSHOW_TEST_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer ends the program where an allocation cannot be had";
#else
    // Read through a volatile, so that an optimised build does not see a
    // constant size larger than any object, which GCC refuses to compile.
    const volatile std::size_t asked = std::numeric_limits<std::size_t>::max() - (std::size_t{1} << 16U);
    const std::size_t too_much = asked;
    // The buffer's address is kept where the compiler must write it: clang
    // otherwise drops an allocation that nothing uses, and with it the
    // failure.
    [[maybe_unused]] static std::uint8_t* volatile kept = nullptr;
    EXPECT_THROW(kept = uninitialized_buffer<std::uint8_t>(too_much).get(), std::bad_alloc);
    MemorySource source(std::span<const std::uint8_t>{});
    EXPECT_THROW(ByteStream stream(source, 0, too_much), std::bad_alloc);
#endif
}

TEST(ReadWhole, TakesInputUpToItsLimitAndNoFurther)
{
    // Limits that the first block holds, one past it, and 0, at which one
    // byte is already too many; each byte its own value, so that bytes moved
    // into the larger block are checked too.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{10}, std::size_t{70'000}}) {
        for (const std::size_t size : {std::size_t{0}, std::size_t{1}, limit / 2, limit, limit + 1, limit + 100}) {
            SCOPED_TRACE("limit " + std::to_string(limit) + ", input of " + std::to_string(size));
            FakeFileSetup setup{.bytes = {}, .can_seek = false, .piece = 3};
            for (std::size_t i = 0; i < size; ++i) {
                setup.bytes.push_back(static_cast<std::uint8_t>(i % 251));
            }
            std::vector<std::string> misuses;
            FakeFile input(setup, misuses);
            const WholeInput whole = read_whole(input, limit);
            EXPECT_EQ(misuses, std::vector<std::string>{});
            if (size <= limit) {
                ASSERT_EQ(whole.end, WholeInput::End::whole);
                EXPECT_TRUE(
                    std::equal(whole.view().begin(), whole.view().end(), setup.bytes.begin(), setup.bytes.end()));
            } else {
                EXPECT_EQ(whole.end, WholeInput::End::too_long);
                EXPECT_EQ(whole.size, limit + 1);
            }
            EXPECT_LE(whole.size, whole.capacity);
            EXPECT_LE(whole.capacity, limit + 1);
        }
    }
}

TEST(ReadFully, ContinuesEachShortReadWhereItStopped)
{
    std::vector<std::uint8_t> source(100);
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<std::uint8_t>(i);
    }
    for (const std::size_t available : {std::size_t{100}, std::size_t{57}}) {
        std::vector<std::uint8_t> into(100, 0xEE);
        // Three bytes a read, from where the last one ended.
        const std::size_t read = read_fully(into, [&](std::span<std::uint8_t> rest, std::size_t done) {
            const std::size_t count = std::min({rest.size(), std::size_t{3}, available - done});
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(done), count, rest.begin());
            return count;
        });
        EXPECT_EQ(read, available);
        EXPECT_TRUE(std::equal(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(available), source.begin()));
        EXPECT_TRUE(std::all_of(into.begin() + static_cast<std::ptrdiff_t>(available), into.end(),
                                [](std::uint8_t b) { return b == 0xEE; }));
    }
}

TEST(FakeFile, FailsOnlyTheReadThatReachesWhereItsBytesCannotBeRead)
{
    // A read that ends inside the readable part leaves no error; the one
    // that stops at its end fails, and one that stops at the end of the
    // bytes finds their end.
    const std::vector<std::uint8_t> bytes(100, 'x');
    for (const bool can_seek : {true, false}) {
        SCOPED_TRACE(can_seek ? "read at offsets" : "read front to back");
        std::vector<std::string> misuses;
        std::vector<std::uint8_t> into(100);
        // Front to back, each read goes on where the last ended, at `at`.
        const auto read = [&](FakeFile& file, std::uint64_t at, std::size_t size) {
            return can_seek ? file.read_at(at, std::span(into).first(size))
                            : file.read_next(std::span(into).first(size));
        };
        const FakeFileSetup cut{.bytes = bytes, .can_seek = can_seek, .readable = 60, .read_error = EIO};
        FakeFile cut_file(cut, misuses);
        EXPECT_EQ(read(cut_file, 0, 40), 40U);
        EXPECT_EQ(read(cut_file, 40, 19), 19U);
        EXPECT_EQ(cut_file.read_error(), 0);
        EXPECT_EQ(read(cut_file, 59, 2), 1U);
        EXPECT_EQ(cut_file.read_error(), EIO);

        const FakeFileSetup whole{.bytes = bytes, .can_seek = can_seek, .readable = 100, .read_error = EIO};
        FakeFile whole_file(whole, misuses);
        EXPECT_EQ(read(whole_file, 0, 80), 80U);
        EXPECT_EQ(read(whole_file, 80, 40), 20U);
        EXPECT_EQ(whole_file.read_error(), 0);
        EXPECT_EQ(misuses, std::vector<std::string>{});
    }
}

TEST(CommandLineNames, AreTheArgumentsAfterTheProgramsOwnName)
{
    const std::array<const char*, 4> argv{"cfgshow", "a.sys", "b.sys", nullptr};
    const auto names = [&](int argc) {
        const std::span<const char* const> given = command_line_names(argc, argv.data());
        return std::vector<std::string>(given.begin(), given.end());
    };
    EXPECT_EQ(names(3), (std::vector<std::string>{"a.sys", "b.sys"}));
    EXPECT_EQ(names(1), std::vector<std::string>{});
    // An empty argument vector, whose only element is the null pointer
    // that ends it.
    EXPECT_EQ(command_line_names(0, argv.data() + 3).size(), 0U);
}

} // namespace
} // namespace cfgshow::test
