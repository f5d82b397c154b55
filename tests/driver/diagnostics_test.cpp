// The diagnostic of each outcome a file can have, and the files of the tests
// that list a file of each outcome.

#include "driver/banner.h"
#include "driver/check_file.h"
#include "driver/diagnostics.h"
#include "driver/outcome.h"
#include "driver/outcome_files.h"
#include "driver/report_support.h"
#include "output/string_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace cfgshow::test {
namespace {

// The whole text from report_of is compared, so a changed word, a lost newline or an extra line
// fails. A file listed whole is expected to report nothing at all.
TEST(Diagnostics, EachOutcomeHasItsOwnLine)
{
    struct Case {
        Outcome outcome;
        CutTables cut;
        std::string written;
        int error = 0;
    };
    // One case for each outcome, in the order of the enum.
    const std::array<Case, outcome_count> cases{{
        {Outcome::listed, {}, ""},
        {Outcome::tables_cut, cut_of({Table::uucp_host, Table::trash}),
         "cfgshow: KESTAL.SYS: the UucpHost table runs past the end of the file.\n"
         "cfgshow: KESTAL.SYS: the Trash table runs past the end of the file.\n"},
        {Outcome::open_failed, {}, "cfgshow: unable to fopen KESTAL.SYS\n"},
        {Outcome::unseekable_too_long, {}, "cfgshow: KESTAL.SYS cannot seek and is longer than 64 MiB.\n"},
        {Outcome::header_truncated, {}, "cfgshow: KESTAL.SYS sys header is truncated.\n"},
        {Outcome::wrong_revision, {}, "cfgshow: KESTAL.SYS is not a revision 7 kestal.sys file.\n"},
        {Outcome::size_unknown, {}, "cfgshow: unable to fstat() KESTAL.SYS.\n"},
        {Outcome::file_truncated, {}, "cfgshow: KESTAL.SYS has been truncated.\n"},
        {Outcome::out_of_memory, {}, "cfgshow: not enough memory to list KESTAL.SYS.\n"},
        {Outcome::read_failed,
         {},
         "cfgshow: error reading KESTAL.SYS: " + std::string(std::strerror(EIO)) + ".\n",
         EIO},
    }};
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases.at(index);
        // An outcome added to the enum without a case leaves the last element of the array
        // value-initialised: its outcome is then listed, which belongs to index 0, so the
        // comparison fails. It is an ASSERT because after a gap the later cases would be held
        // against the wrong outcomes.
        ASSERT_EQ(c.outcome, static_cast<Outcome>(index)) << "a case for each outcome, in order";
        const FileResult result{.outcome = c.outcome, .cut = c.cut, .error = c.error};
        EXPECT_EQ(report_of(result, "KESTAL.SYS"), c.written) << index;
        // Only the first outcome counts as listed whole; a file with cut tables does not.
        EXPECT_EQ(result.listed_whole(), c.outcome == Outcome::listed) << index;
    }
}

TEST(Diagnostics, NameIsWrittenAsItIsEvenWhereItLooksLikeAField)
{
    EXPECT_EQ(report_of({.outcome = Outcome::file_truncated, .cut = {}}, "{TABLE}{NAME"),
              "cfgshow: {TABLE}{NAME has been truncated.\n");
    // The name is itself an empty pair of braces here. Were the text searched again for fields
    // once the name is in it, the table's name could land where the file's name stands.
    EXPECT_EQ(report_of({.outcome = Outcome::tables_cut, .cut = cut_of({Table::aka})}, "{}"),
              "cfgshow: {}: the Aka table runs past the end of the file.\n");
}

TEST(Banner, WhatFollowsItStartsAfterTheFirstEmptyLineAndTextWithoutOneHasNoBanner)
{
    struct Case {
        std::string_view err;
        std::string_view newline;
        // The offset of the first character after the empty line: 6 + 2 = 8 for "banner" and two
        // LF, 6 + 4 = 10 with two CR LF. Where nothing follows the banner it equals the length of
        // the text, which is not the same as none.
        std::size_t after;
    };
    const std::size_t none = std::string_view::npos;
    const std::vector<Case> cases{
        {"", "\n", none},
        {"one line\n", "\n", none},
        {"two\nlines\n", "\n", none},
        {"banner\n\nrest\n", "\n", 8},
        {"banner\n\n", "\n", 8},
        {"banner\n\nrest\n\nmore\n", "\n", 8},
        {"banner\r\n\r\nrest", "\r\n", 10},
        {"no empty line\r\nin Windows' ends\r\n", "\r\n", none},
        {"an LF alone\n\nis no empty line there\r\n", "\r\n", none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(after_banner_at(c.err, c.newline), c.after) << c.err;
    }
}

TEST(OutcomeFiles, EachHasItsOutcomeAndEveryOutcomeOfTheBytesHasOne)
{
    const std::vector<OutcomeFile> files = files_of_every_outcome();
    for (const OutcomeFile& file : files) {
        // A source, sink and writer for each file, so that no position or output carries over from
        // the file before.
        MemorySource source(file.bytes);
        StringSink sink;
        TextWriter out(sink);
        EXPECT_EQ(check_and_list(source, "FILE.SYS", out).outcome, file.outcome) << file.what;
    }
    // The loop above checks the files there are; this one finds an outcome that lacks a file.
    for (std::size_t index = 0; index < outcome_count; ++index) {
        const auto outcome = static_cast<Outcome>(index);
        const bool of_bytes = std::find(outcomes_not_of_bytes.begin(), outcomes_not_of_bytes.end(), outcome) ==
                              outcomes_not_of_bytes.end();
        const bool has_file =
            std::any_of(files.begin(), files.end(), [&](const OutcomeFile& file) { return file.outcome == outcome; });
        // Equality checks both ways: an outcome that bytes can cause needs a file, and one in
        // outcomes_not_of_bytes must have none.
        EXPECT_EQ(has_file, of_bytes) << index;
    }
}

} // namespace
} // namespace cfgshow::test
