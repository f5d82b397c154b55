// End-to-end runs of the built program: the command line, the diagnostics,
// the exit status, which stream gets what, and input that cannot seek. The
// expected texts are in the system's convention for the ends of lines.

#include "driver/input_file.h"
#include "driver/outcome_files.h"
#include "driver/program_runner.h"
#include "driver/report_support.h"
#include "driver/run.h"
#include "fixture/compiled_file_builder.h"
#include "fixture/example_file.h"
#include "listing/listing_support.h"
#include "output/escapes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace cfgshow::test {
namespace {

std::string current_test_name()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// A name as the listing and the diagnostics show it.
std::string shown_name(std::string_view name)
{
    return written_by([&](TextWriter& out) { put_shown_name(out, name); });
}

// A file name given in UTF-8, also where the system's own encoding is another.
std::filesystem::path path_of(std::string_view utf8) { return {std::u8string(utf8.begin(), utf8.end())}; }

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef __EMSCRIPTEN__
        GTEST_SKIP() << "WebAssembly cannot start the program as a process";
#endif
    }

    std::filesystem::path dir = scratch_directory(current_test_name());

    std::string valid_file(const std::string& name, const std::string& title = "a gateway")
    {
        fixture::CompiledFile file;
        file.title = title;
        write_file(dir / path_of(name), file.build().bytes);
        return name;
    }

    // The end of a line of the banner, which is the same on every run; the
    // rest is what the test is about.
    const std::string newline = in_text_convention("\n");
};

TEST_F(Cli, NoArgumentsWritesBannerAndUsageToStandardErrorAndFails)
{
    const ProgramRun run = run_program({}, dir);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(after_banner(run.err, newline), in_text_convention("Cfgshow: the KESTAL Control File De-Compiler\n\n"
                                                                 "usage: cfgshow [compiled control files...]\n\n"));
}

TEST_F(Cli, EachFailedCheckHasItsOwnDiagnosticAndTheRunGoesOn)
{
    write_file(dir / "short.sys", std::vector<std::uint8_t>(100, 0));
    fixture::CompiledFile revision6;
    revision6.revision = 6;
    write_file(dir / "rev6.sys", revision6.build().bytes);
    fixture::CompiledFile high_word;
    high_word.revision = 0x00010007;
    write_file(dir / "high.sys", high_word.build().bytes);
    fixture::CompiledFile too_long;
    too_long.file_size = static_cast<std::int32_t>(too_long.build().bytes.size() + 1);
    write_file(dir / "long.sys", too_long.build().bytes);
    valid_file("good.sys");

    const ProgramRun run =
        run_program({"missing.sys", "short.sys", "rev6.sys", "high.sys", "long.sys", "good.sys"}, dir);
    EXPECT_EQ(after_banner(run.err, newline),
              in_text_convention("cfgshow: unable to fopen MISSING.SYS\n"
                                 "cfgshow: SHORT.SYS sys header is truncated.\n"
                                 "cfgshow: REV6.SYS is not a revision 7 kestal.sys file.\n"
                                 "cfgshow: HIGH.SYS is not a revision 7 kestal.sys file.\n"
                                 "cfgshow: LONG.SYS has been truncated.\n"));
    // Only the valid file reaches standard output, and one failure anywhere
    // fails the run even though the last file was listed.
    EXPECT_EQ(run.out.rfind(in_text_convention("#\n# GOOD.SYS is a revision 7 kestal.sys file.\n"), 0), 0U) << run.out;
    EXPECT_EQ(run.out.find("SHORT.SYS"), std::string::npos);
    EXPECT_EQ(run.exit_status, 1);
}

TEST_F(Cli, FilesAreOpenedByTheNameAsGivenAndShownUpperCased)
{
    // Only a to z are upper-cased: a space, punctuation and the bytes of
    // letters beyond ASCII stay as they are. The Greek, Cyrillic and CJK
    // letters lie outside every ANSI code page of Windows that has the Latin one.
    const std::string mixed = "mixed-Case_1 \xC3\xA9 \xCE\xA9\xD0\xBC\xD0\xB5\xD0\xB3\xD0\xB0 \xE4\xB8\xAD.sys";
    valid_file(mixed, "first");
    valid_file("other.sys", "second");
    const ProgramRun run = run_program({mixed, "other.sys", mixed}, dir);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(after_banner(run.err, newline), "");

    // Three whole listings one after the other; a name given twice is listed twice.
    const std::string first = in_text_convention("#\n# MIXED-CASE_1 \xC3\xA9 \xCE\xA9\xD0\xBC\xD0\xB5\xD0\xB3\xD0\xB0 "
                                                 "\xE4\xB8\xAD.SYS is a revision 7 kestal.sys file.\n"
                                                 "# first\n");
    const std::string second = in_text_convention("#\n# OTHER.SYS is a revision 7 kestal.sys file.\n# second\n");
    const std::size_t second_at = run.out.find(second);
    const std::size_t third_at = run.out.find(first, 1);
    ASSERT_EQ(run.out.rfind(first, 0), 0U);
    ASSERT_NE(second_at, std::string::npos);
    ASSERT_NE(third_at, std::string::npos);
    EXPECT_EQ(run.out.substr(0, second_at), run.out.substr(third_at));
    EXPECT_TRUE(run.out.ends_with(in_text_convention("\n\n\n\n")));
}

TEST_F(Cli, NamesWithControlBytesForgeNoLineAndSendNoCommandToTheTerminal)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows allows no control byte in a file name";
#else
    // As `cfgshow *.sys` would pick them up: a copy of a valid file whose name
    // holds a whole statement between newlines, a short file of the same
    // kind, and a name with a terminal's command for a colour, which
    // upper-casing would turn into one that deletes lines.
    const std::string forged = "n\nSystem\t\tEvil\n#.sys";
    valid_file(forged);
    write_file(dir / (forged + ".short"), std::vector<std::uint8_t>(10, 0));
    const std::string colour = "\x1b[31mgone.sys";
    // A right-to-left override, a C1 CSI in UTF-8 and a byte that is no UTF-8.
    const std::string reordered = "a\xE2\x80\xAE"
                                  "b\xC2\x9B\xFF.sys";
    const ProgramRun run = run_program({forged, forged + ".short", colour, reordered}, dir);

    EXPECT_EQ(after_banner(run.err, newline),
              in_text_convention("cfgshow: N\\nSYSTEM\\t\\tEVIL\\n#.SYS.SHORT sys header is truncated.\n"
                                 "cfgshow: unable to fopen \\x1B[31MGONE.SYS\n"
                                 "cfgshow: unable to fopen A\\xE2\\x80\\xAEB\\xC2\\x9B\\xFF.SYS\n"));
    const std::string block_end = in_text_convention("\n\n");
    const std::string comment_block = run.out.substr(0, run.out.find(block_end) + 1);
    EXPECT_TRUE(comment_block.starts_with(
        in_text_convention("#\n# N\\nSYSTEM\\t\\tEVIL\\n#.SYS is a revision 7 kestal.sys file.\n")))
        << comment_block;
    for (std::size_t line = 0; line < comment_block.size(); line = comment_block.find('\n', line) + 1) {
        EXPECT_EQ(comment_block[line], '#') << comment_block.substr(line);
    }
    EXPECT_EQ(run.out.find("SYSTEM\t\tEVIL"), std::string::npos);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.err.find('\xE2'), std::string::npos);
    EXPECT_EQ(run.exit_status, 1);
#endif
}

TEST_F(Cli, ListingOnATerminalShowsWhatWouldCommandItAndToAFileIsAsItIs)
{
#ifdef _WIN32
    GTEST_SKIP() << "a test cannot give the program a console of its own";
#else
    // A title that would set the window's title and write the clipboard, and
    // an organisation that would clear the screen and write over itself;
    // then a C1 CSI and a right-to-left override in UTF-8, which are escaped,
    // and a Latin-1 e acute, a CP437 C cedilla and a UTF-8 e acute, which are
    // not.
    fixture::CompiledFile file = fixture::example_file();
    file.title = "\x1b]0;owned\x07\x1b]52;c;ZWNobyBoaQ==\x07";
    file.organization = "\x1b[2Jcleared\rover \xC2\x9B"
                        "1m \xE2\x80\xAE"
                        "x \xE9\x80 \xC3\xA9";
    const std::vector<std::uint8_t> bytes = file.build().bytes;
    write_file(dir / "hostile.sys", bytes);

    const ProgramRun shown = run_program({"hostile.sys"}, dir, {.stdout_terminal = true});
    EXPECT_EQ(shown.exit_status, 0);
    EXPECT_EQ(after_banner(shown.err), "");
    for (const char raw : {'\x1b', '\x07', '\r'}) {
        EXPECT_EQ(shown.out.find(raw), std::string::npos) << static_cast<int>(raw);
    }
    EXPECT_NE(shown.out.find("# \\x1B]0;owned\\x07\\x1B]52;c;ZWNobyBoaQ==\\x07\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find(
                  "Organization\t\"\\x1B[2Jcleared\\rover \\xC2\\x9B1m \\xE2\\x80\\xAEx \xE9\x80 \xC3\xA9\"\n"),
              std::string::npos)
        << shown.out;
    // The example's Forward holds a CR of its own.
    EXPECT_NE(shown.out.find("\"ada@example.org\\r\""), std::string::npos);

    // To a file, the bytes of the fields as they are.
    const ProgramRun to_file = run_program({"hostile.sys"}, dir);
    EXPECT_EQ(to_file.out, list_bytes(bytes, "HOSTILE.SYS").text);
    EXPECT_NE(to_file.out.find(file.title), std::string::npos);
#endif
}

TEST_F(Cli, ArgumentsThatNameNoReadableFileGetOneDiagnosticEach)
{
    std::filesystem::create_directory(dir / "folder");
    valid_file("good.sys");
#ifdef _WIN32
    // A directory cannot be opened as a file on Windows; NUL reads as empty.
    const ProgramRun run = run_program({"folder", "", "NUL", "good.sys"}, dir);
    EXPECT_EQ(after_banner(run.err, newline), in_text_convention("cfgshow: unable to fopen FOLDER\n"
                                                                 "cfgshow: unable to fopen \n"
                                                                 "cfgshow: NUL sys header is truncated.\n"));
#else
    // A directory opens on POSIX systems, but cannot be read.
    const ProgramRun run = run_program({"folder", "", "/dev/null", "good.sys"}, dir);
    EXPECT_EQ(after_banner(run.err, newline), "cfgshow: error reading FOLDER: " + std::string(std::strerror(EISDIR)) +
                                                  ".\n"
                                                  "cfgshow: unable to fopen \n"
                                                  "cfgshow: /DEV/NULL sys header is truncated.\n");
#endif
    EXPECT_EQ(run.out.rfind(in_text_convention("#\n# GOOD.SYS is"), 0), 0U);
    EXPECT_EQ(run.exit_status, 1);
}

TEST_F(Cli, FailedReadIsNamedWithTheSystemsReasonAndTheRunGoesOn)
{
#ifndef __linux__
    GTEST_SKIP() << "only Linux has /proc/self/mem, which opens but whose reads at offset 0 fail";
#else
    valid_file("good.sys");
    const ProgramRun run = run_program({"/proc/self/mem", "good.sys"}, dir);
    EXPECT_EQ(after_banner(run.err, newline),
              "cfgshow: error reading /PROC/SELF/MEM: " + std::string(std::strerror(EIO)) + ".\n");
    EXPECT_EQ(run.out, run_program({"good.sys"}, dir).out);
    EXPECT_EQ(run.exit_status, 1);
#endif
}

TEST_F(Cli, FileWhoseSizeReadsZeroIsListedAsItsCopyIs)
{
#ifndef __linux__
    GTEST_SKIP() << "only Linux has /proc/self/environ, a file that holds bytes but whose size reads 0";
#else
    // The program's environment, its strings each ended by a NUL, is what
    // /proc/self/environ holds: a compiled file that ends in a NUL, cut at
    // each of its NULs, gives one whose bytes are the file's.
    const std::vector<std::uint8_t> bytes = fixture::example_file().build().bytes;
    ASSERT_EQ(bytes.back(), 0U);
    std::vector<std::string> environment{""};
    for (auto byte = bytes.begin(); byte + 1 != bytes.end(); ++byte) {
        if (*byte == 0) {
            environment.emplace_back();
        } else {
            environment.back() += static_cast<char>(*byte);
        }
    }
    write_file(dir / "copy.sys", bytes);
    const ProgramRun from_proc = run_program({"/proc/self/environ"}, dir, {.environment = environment});
    const ProgramRun from_copy = run_program({"copy.sys"}, dir, {.environment = environment});
    EXPECT_EQ(from_proc.exit_status, 0) << from_proc.err;
    EXPECT_EQ(after_banner(from_proc.err, newline), "");
    EXPECT_EQ(without(from_proc.out, "/PROC/SELF/ENVIRON"), without(from_copy.out, "COPY.SYS"));
#endif
}

TEST_F(Cli, FileOfTwoGibibytesOrMoreIsNotTakenForATruncatedOne)
{
    // A sparse file of 3 GiB, more than file_size can count, which a 32-bit
    // comparison of sizes would turn negative.
    fixture::CompiledFile file;
    file.file_size = 0x7FFFFFFF;
    write_file(dir / "huge.sys", file.build().bytes);
    std::filesystem::resize_file(dir / "huge.sys", std::uintmax_t{3} << 30U);

    const ProgramRun run = run_program({"huge.sys"}, dir);
    EXPECT_EQ(after_banner(run.err, newline), "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.out.find(in_text_convention("# Filesize = 2147483647 bytes.\n")), std::string::npos);
}

TEST_F(Cli, TableRunningPastTheEndIsListedUpToItsLastWholeEntryAndFailsTheRun)
{
    fixture::CompiledFile file;
    file.akas = {{.zone = 1, .net = 2, .node = 3, .point = 0}};
    file.directory[Table::aka] = {.count = 2, .offset = static_cast<std::int32_t>(header_size)};
    write_file(dir / "cut.sys", file.build().bytes);

    const ProgramRun run = run_program({"cut.sys"}, dir);
    EXPECT_EQ(after_banner(run.err, newline),
              in_text_convention("cfgshow: CUT.SYS: the Aka table runs past the end of the file.\n"));
    EXPECT_NE(run.out.find(in_text_convention("Node\t\t0:0/0\nAka\t\t1:2/3\n\n")), std::string::npos);
    EXPECT_TRUE(run.out.ends_with(in_text_convention("Histcycle 0\n\n\n\n")));
    EXPECT_EQ(run.exit_status, 1);
}

TEST_F(Cli, EveryNewlineIsWrittenInTheSystemsConventionFieldsIncluded)
{
    // The salt of a host is written raw, so a newline byte there is one the
    // file holds; the example's Forward holds a carriage return too.
    fixture::CompiledFile file = fixture::example_file();
    file.hosts.push_back({.name = "odd", .salt = '\n'});
    const std::vector<std::uint8_t> bytes = file.build().bytes;
    write_file(dir / "lines.sys", bytes);

    const ProgramRun run = run_program({"lines.sys"}, dir);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, in_text_convention(list_bytes(bytes, "LINES.SYS").text));
    EXPECT_NE(run.out.find(in_text_convention("# salt for this host is \"\n\".\n")), std::string::npos);
}

TEST_F(Cli, CountsThatClaimMoreThanTheFileHoldsCostNoMemory)
{
    // Ten hosts that are there, then one that claims 32767 aliases and 32767
    // send items, in a table that claims 32767 hosts, in a file of 4 KB.
    fixture::CompiledFile file;
    for (int i = 0; i < 10; ++i) {
        file.hosts.push_back({.name = "host" + std::to_string(i), .aliases = {"a", "b"}});
    }
    file.hosts.push_back({.name = "greedy", .alias_count = 32767, .send_count = 32767});
    file.directory[Table::uucp_host] = {.count = 32767, .offset = static_cast<std::int32_t>(header_size)};
    file.file_size = 4096;
    std::vector<std::uint8_t> bytes = file.build().bytes;
    bytes.resize(4096);
    write_file(dir / "greedy.sys", bytes);
    valid_file("small.sys");

    const ProgramRun greedy = run_program({"greedy.sys"}, dir);
    EXPECT_EQ(after_banner(greedy.err, newline),
              in_text_convention("cfgshow: GREEDY.SYS: the UucpHost table runs past the end of the file.\n"));
    EXPECT_EQ(greedy.exit_status, 1);
    EXPECT_NE(greedy.out.find(in_text_convention("UUCPHost\t\"host9\" \\\n")), std::string::npos);
    EXPECT_EQ(greedy.out.find("greedy"), std::string::npos);

    const ProgramRun small = run_program({"small.sys"}, dir);
    if (!greedy.peak_memory_kib || !small.peak_memory_kib) {
        GTEST_SKIP() << "the peak memory of a process cannot be read here (wine reads 0)";
    }
    EXPECT_LT(*greedy.peak_memory_kib, *small.peak_memory_kib + 1024);
}

TEST_F(Cli, FullDiskIsReportedAndStopsTheRun)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that is always full (under wine, /dev/full is the Linux one)";
#else
    valid_file("good.sys");
    const ProgramRun run = run_program({"good.sys", "good.sys"}, dir, {.stdout_path = "/dev/full"});
    EXPECT_EQ(after_banner(run.err, newline), "cfgshow: error writing standard output: No space left on device\n");
    EXPECT_EQ(run.exit_status, 1);
#endif
}

TEST_F(Cli, ClosedPipeEndsTheRunQuietly)
{
    fixture::CompiledFile file;
    file.names.assign(4000, "a name that makes the listing long");
    write_file(dir / "big.sys", file.build().bytes);

    const ProgramRun run = run_program(std::vector<std::string>(20, "big.sys"), dir, {.stdout_pipe_bytes = 10});
#ifdef _WIN32
    EXPECT_NE(run.exit_status, 0);
    EXPECT_EQ(after_banner(run.err, newline), "");
#else
    ASSERT_EQ(run.exit_status, -1) << run.err;
    EXPECT_EQ(run.signal, SIGPIPE);
#endif
}

TEST_F(Cli, ListingThroughAPipeIsTheListingWrittenToAFile)
{
    // Several of the larger blocks that go to a pipe, and a part of one.
    fixture::CompiledFile file;
    file.names.assign(20000, "a name that makes the listing long");
    write_file(dir / "big.sys", file.build().bytes);

    const ProgramRun to_file = run_program({"big.sys"}, dir);
    const ProgramRun piped = run_program({"big.sys"}, dir, {.stdout_pipe_bytes = to_file.out.size() + 1});
    EXPECT_EQ(piped.out.size(), to_file.out.size());
    EXPECT_TRUE(piped.out == to_file.out);
    EXPECT_EQ(piped.err, to_file.err);
    EXPECT_EQ(piped.exit_status, 0);
}

TEST_F(Cli, BannerComesBeforeTheFirstListingWhereBothStreamsShareAFile)
{
    valid_file("good.sys");
    const ProgramRun run = run_program({"good.sys"}, dir, {.stderr_to_stdout = true});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(after_banner(run.out, newline).rfind(in_text_convention("#\n# GOOD.SYS is a revision 7"), 0), 0U)
        << run.out;
}

TEST_F(Cli, FirstFileOpensWhenStandardInputIsClosed)
{
#ifdef _WIN32
    GTEST_SKIP() << "a closed descriptor 0, taken by the next file opened, is a POSIX matter";
#else
    valid_file("good.sys");
    const ProgramRun run = run_program({"good.sys"}, dir, {.stdin_closed = true});
    EXPECT_EQ(after_banner(run.err, newline), "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out.rfind("#\n# GOOD.SYS is a revision 7", 0), 0U) << run.out;
#endif
}

TEST_F(Cli, PipeIsListedAsTheFileOfItsBytes)
{
    for (const auto& [what, outcome, bytes] : files_of_every_outcome()) {
        SCOPED_TRACE(what);
        write_file(dir / "file.sys", bytes);
        const std::string text(bytes.begin(), bytes.end());
        const ProgramRun from_file = run_program({"file.sys"}, dir);
        struct Piped {
            const char* how;
            std::string shown;
            ProgramRun run;
        };
        std::vector<Piped> runs;
        {
            const FedPipe pipe(dir, text);
            runs.push_back({"a named pipe", shown_name(pipe.name()), run_program({pipe.name()}, dir)});
        }
#ifndef _WIN32
        // Windows has no name for standard input. Redirected from the file, it
        // is the file itself, which can seek.
        runs.push_back(
            {"standard input from a pipe", "/DEV/STDIN", run_program({"/dev/stdin"}, dir, {.stdin_bytes = text})});
        runs.push_back({"standard input from the file", "/DEV/STDIN",
                        run_program({"/dev/stdin"}, dir, {.stdin_path = dir / "file.sys"})});
#endif
        for (const Piped& piped : runs) {
            SCOPED_TRACE(piped.how);
            EXPECT_EQ(without(piped.run.out, piped.shown), without(from_file.out, "FILE.SYS"));
            EXPECT_EQ(without(piped.run.err, piped.shown), without(from_file.err, "FILE.SYS"));
            EXPECT_EQ(piped.run.exit_status, from_file.exit_status);
        }
    }
}

TEST_F(Cli, EndlessPipeEndsWithItsOwnDiagnosticAndTheRunGoesOn)
{
    valid_file("good.sys");
    std::string endless;
    while (endless.size() <= unseekable_input_limit) {
        endless += "y\n";
    }
    const FedPipe pipe(dir, endless);
    const ProgramRun run = run_program({pipe.name(), "good.sys"}, dir);
    EXPECT_EQ(after_banner(run.err, newline),
              in_text_convention("cfgshow: " + shown_name(pipe.name()) + " cannot seek and is longer than 64 MiB.\n"));
    EXPECT_EQ(run.out.rfind(in_text_convention("#\n# GOOD.SYS is a revision 7"), 0), 0U);
    EXPECT_EQ(run.exit_status, 1);
}

TEST_F(Cli, EndlessPipeTakesNoMoreMemoryThanItsLimit)
{
    // Held in memory of the limit, had once, never in a block that grew past it.
    valid_file("good.sys");
    const FedPipe pipe(dir, std::string(unseekable_input_limit + 1, 'y'));
    const ProgramRun endless = run_program({pipe.name()}, dir);
    const ProgramRun small = run_program({"good.sys"}, dir);
    if (!endless.peak_memory_kib || !small.peak_memory_kib) {
        GTEST_SKIP() << "the peak memory of a process cannot be read here (wine reads 0)";
    }
    EXPECT_EQ(endless.exit_status, 1);
    EXPECT_LT(*endless.peak_memory_kib,
              *small.peak_memory_kib + static_cast<std::int64_t>(unseekable_input_limit >> 10U) + 12 * 1024);
}

} // namespace
} // namespace cfgshow::test
