// End-to-end runs of the built program: the command line, the diagnostics,
// the exit status and which stream gets what.

#include "driver/program_runner.h"
#include "fixture/compiled_file_builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace cfgshow::testing {
namespace {

const std::string banner_pattern =
    "cfgshow: version " CFGSHOW_VERSION_PATTERN " released, compiled [A-Z][a-z]{2} [ 0-9]\\d \\d{4} at "
    "\\d{2}:\\d{2}:\\d{2}\n[^\n]+\n[^\n]+\n\n";

std::string current_test_name()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

class Cli : public ::testing::Test {
protected:
    std::filesystem::path dir = scratch_directory(current_test_name());

    std::string valid_file(const std::string& name, const std::string& title = "a gateway")
    {
        fixture::CompiledFile file;
        file.title = title;
        write_file(dir / name, file.build());
        return name;
    }

    // The banner is the same on every run; the rest is what the test is about.
    static std::string after_banner(const std::string& err)
    {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(err, match, std::regex("^" + banner_pattern))) << err;
        return err.substr(static_cast<std::size_t>(match.length(0)));
    }
};

TEST_F(Cli, NoArgumentsWritesBannerAndUsageToStandardErrorAndFails)
{
    const ProgramRun run = run_program({}, dir);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(after_banner(run.err),
              "Cfgshow: the KESTAL Control File De-Compiler\n\nusage: cfgshow [compiled control files...]\n\n");
}

TEST_F(Cli, EachFailedCheckHasItsOwnDiagnosticAndTheRunGoesOn)
{
    write_file(dir / "short.sys", std::vector<std::uint8_t>(100, 0));
    fixture::CompiledFile revision6;
    revision6.revision = 6;
    write_file(dir / "rev6.sys", revision6.build());
    fixture::CompiledFile high_word;
    high_word.revision = 0x00010007;
    write_file(dir / "high.sys", high_word.build());
    fixture::CompiledFile too_long;
    too_long.file_size = static_cast<std::int32_t>(too_long.build().size() + 1);
    write_file(dir / "long.sys", too_long.build());
    valid_file("good.sys");

    const ProgramRun run =
        run_program({"missing.sys", "short.sys", "rev6.sys", "high.sys", "long.sys", "good.sys"}, dir);
    EXPECT_EQ(after_banner(run.err), "cfgshow: unable to fopen MISSING.SYS\n"
                                     "cfgshow: SHORT.SYS sys header is truncated.\n"
                                     "cfgshow: REV6.SYS is not a revision 7 kestal.sys file.\n"
                                     "cfgshow: HIGH.SYS is not a revision 7 kestal.sys file.\n"
                                     "cfgshow: LONG.SYS has been truncated.\n");
    // Only the valid file reaches standard output, and one failure anywhere
    // fails the run even though the last file was listed.
    EXPECT_EQ(run.out.rfind("#\n# GOOD.SYS is a revision 7 kestal.sys file.\n", 0), 0U) << run.out;
    EXPECT_EQ(run.out.find("SHORT.SYS"), std::string::npos);
    EXPECT_EQ(run.exit_status, 1);
}

TEST_F(Cli, FilesAreOpenedByTheNameAsGivenAndShownUpperCased)
{
    // Only a to z are upper-cased: a space, punctuation and the bytes of a
    // UTF-8 letter stay as they are.
    const std::string mixed = "mixed-Case_1 \xC3\xA9.sys";
    valid_file(mixed, "first");
    valid_file("other.sys", "second");
    const ProgramRun run = run_program({mixed, "other.sys", mixed}, dir);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(after_banner(run.err), "");

    // Three whole listings one after the other; a name given twice is listed twice.
    const std::string first = "#\n# MIXED-CASE_1 \xC3\xA9.SYS is a revision 7 kestal.sys file.\n# first\n";
    const std::string second = "#\n# OTHER.SYS is a revision 7 kestal.sys file.\n# second\n";
    const std::size_t second_at = run.out.find(second);
    const std::size_t third_at = run.out.find(first, 1);
    ASSERT_EQ(run.out.rfind(first, 0), 0U);
    ASSERT_NE(second_at, std::string::npos);
    ASSERT_NE(third_at, std::string::npos);
    EXPECT_EQ(run.out.substr(0, second_at), run.out.substr(third_at));
    EXPECT_TRUE(run.out.ends_with("\n\n\n\n"));
}

TEST_F(Cli, ArgumentsThatNameNoReadableFileGetOneDiagnosticEach)
{
    std::filesystem::create_directory(dir / "folder");
    valid_file("good.sys");
    const ProgramRun run = run_program({"folder", "", "/dev/null", "good.sys"}, dir);
    EXPECT_EQ(after_banner(run.err), "cfgshow: FOLDER sys header is truncated.\n"
                                     "cfgshow: unable to fopen \n"
                                     "cfgshow: /DEV/NULL sys header is truncated.\n");
    EXPECT_EQ(run.out.rfind("#\n# GOOD.SYS is", 0), 0U);
    EXPECT_EQ(run.exit_status, 1);
}

TEST_F(Cli, FileOfTwoGibibytesOrMoreIsNotTakenForATruncatedOne)
{
    // A sparse file of 3 GiB, more than file_size can count, which a 32-bit
    // comparison of sizes would turn negative.
    fixture::CompiledFile file;
    file.file_size = 0x7FFFFFFF;
    write_file(dir / "huge.sys", file.build());
    std::filesystem::resize_file(dir / "huge.sys", std::uintmax_t{3} << 30U);

    const ProgramRun run = run_program({"huge.sys"}, dir);
    EXPECT_EQ(after_banner(run.err), "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.out.find("# Filesize = 2147483647 bytes.\n"), std::string::npos);
}

TEST_F(Cli, TableRunningPastTheEndIsListedUpToItsLastWholeEntryAndFailsTheRun)
{
    fixture::CompiledFile file;
    file.akas = {{.zone = 1, .net = 2, .node = 3, .point = 0}};
    file.directory[Table::aka] = {.count = 2, .offset = static_cast<std::int32_t>(header_size)};
    write_file(dir / "cut.sys", file.build());

    const ProgramRun run = run_program({"cut.sys"}, dir);
    EXPECT_EQ(after_banner(run.err), "cfgshow: CUT.SYS: the Aka table runs past the end of the file.\n");
    EXPECT_NE(run.out.find("Node\t\t0:0/0\nAka\t\t1:2/3\n\n"), std::string::npos);
    EXPECT_TRUE(run.out.ends_with("Histcycle 0\n\n\n\n"));
    EXPECT_EQ(run.exit_status, 1);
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
    std::vector<std::uint8_t> bytes = file.build();
    bytes.resize(4096);
    write_file(dir / "greedy.sys", bytes);
    valid_file("small.sys");

    const ProgramRun greedy = run_program({"greedy.sys"}, dir);
    EXPECT_EQ(after_banner(greedy.err), "cfgshow: GREEDY.SYS: the UucpHost table runs past the end of the file.\n");
    EXPECT_EQ(greedy.exit_status, 1);
    EXPECT_NE(greedy.out.find("UUCPHost\t\"host9\" \\\n"), std::string::npos);
    EXPECT_EQ(greedy.out.find("greedy"), std::string::npos);

    const ProgramRun small = run_program({"small.sys"}, dir);
    EXPECT_LT(greedy.peak_memory_kib, small.peak_memory_kib + 1024);
}

TEST_F(Cli, FullDiskIsReportedAndStopsTheRun)
{
    valid_file("good.sys");
    const ProgramRun run = run_program({"good.sys", "good.sys"}, dir, "/dev/full");
    EXPECT_EQ(after_banner(run.err), "cfgshow: error writing standard output: No space left on device\n");
    EXPECT_EQ(run.exit_status, 1);
}

TEST_F(Cli, ClosedPipeEndsTheRunQuietly)
{
    fixture::CompiledFile file;
    file.names.assign(4000, "a name that makes the listing long");
    write_file(dir / "big.sys", file.build());

    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        signal(SIGPIPE, SIG_DFL);
        const std::string path = (dir / "big.sys").string();
        std::vector<const char*> argv{CFGSHOW_BINARY};
        argv.insert(argv.end(), 20, path.c_str());
        argv.push_back(nullptr);
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(pipe_ends[1]);
    char first[10];
    ASSERT_EQ(read(pipe_ends[0], first, sizeof first), static_cast<ssize_t>(sizeof first));
    close(pipe_ends[0]);

    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
}

} // namespace
} // namespace cfgshow::testing
