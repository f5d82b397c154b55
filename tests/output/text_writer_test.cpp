// The writer every listing goes through: its numbers, and what it does once
// its sink fails.

#include "fixture/fake_files.h"
#include "output/string_sink.h"
#include "output/text_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace cfgshow::test {
namespace {

using fixture::FailingSink;

TEST(TextWriter, NumbersAreWrittenAsPrintfWritesThem)
{
    const std::int32_t least = std::numeric_limits<std::int32_t>::min();
    const std::int32_t most = std::numeric_limits<std::int32_t>::max();
    StringSink sink;
    TextWriter out(sink);
    for (const std::int32_t value : {0, 7, 9, 10, 99, 100, 999, 1000, 32767, -1, -9, -10, -32768, most, least}) {
        out.put_decimal(value);
        out.put(' ');
    }
    for (const std::uint32_t value : {0U, 9U, 10U, 255U, 0xABCDEFU, 0xFFFFFFFFU}) {
        out.put_hex(value);
        out.put(' ');
    }
    out.flush();
    EXPECT_EQ(sink.text(), "0 7 9 10 99 100 999 1000 32767 -1 -9 -10 -32768 2147483647 -2147483648 "
                           "0 9 A FF ABCDEF FFFFFFFF ");
}

TEST(TextWriter, AFailedWriteStaysFailedAndNothingIsWrittenAfterIt)
{
    constexpr int no_space = 28;
    // The first write fits, the second does not.
    FailingSink sink(no_space, 5);
    TextWriter out(sink, 256);
    out.put("first");
    EXPECT_TRUE(out.flush());
    out.put("second");
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), no_space);

    // More text, a buffer's worth that fills and flushes by itself, and an
    // explicit flush: none of it reaches the sink, and the error stays.
    out.put("third");
    out.put(std::string(1000, 'x'));
    for (int i = 0; i < 300; ++i) {
        out.put('y');
    }
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), no_space);
    EXPECT_EQ(sink.writes(), 2);
    EXPECT_EQ(sink.text(), "first");
}

TEST(OutputCursorDeathTest, AWritePastItsRoomStopsTheProgramNamingThePlace)
{
#if GTEST_HAS_DEATH_TEST
    StringSink sink;
    TextWriter out(sink);
    // Rooms counted one byte short: a plain one, and a part of a list's.
    const auto plain = [&out] {
        OutputCursor cursor = out.reserve(3);
        cursor.put("four");
        out.commit(cursor);
    };
    const int plain_line = __LINE__ - 4;
    const auto part = [&out] {
        OutputCursor cursor = out.reserve_parts(2, 3);
        OutputCursor first = cursor.part(3);
        first.put_decimal(12);
        cursor.keep(first);
        out.commit(cursor);
    };
    const int part_line = __LINE__ - 6;
    // The line ends there, with a carriage return before the newline where
    // the standard error is a Windows text stream; the C library may write
    // more of its own after it as it aborts.
    const std::string line_end = "\r?\n";
    if constexpr (check_every_write) {
        EXPECT_DEATH(plain(), "^cfgshow: internal error: a write of 4 bytes with 3 left of the room reserved at "
                              ".*text_writer_test\\.cpp:" +
                                  std::to_string(plain_line) + line_end);
        EXPECT_DEATH(part(), "^cfgshow: internal error: a write of 16 bytes with 3 left of the room reserved at "
                             ".*text_writer_test\\.cpp:" +
                                 std::to_string(part_line) + line_end);
    } else {
        // An optimised build finds the room overrun when it is committed,
        // and names no place.
        EXPECT_DEATH(plain(),
                     std::string("^cfgshow: internal error: a write of 1 byte with 0 left of the room reserved") +
                         line_end);
    }
#else
    GTEST_SKIP() << "this build cannot run a death test: it has no process to stop apart from the test's own";
#endif
}

} // namespace
} // namespace cfgshow::test
