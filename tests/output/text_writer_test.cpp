// The writer every listing goes through: its numbers, and what it does once
// its sink fails.

#include "fixture/fake_files.h"
#include "output/string_sink.h"
#include "output/text_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace cfgshow::test {
namespace {

using fixture::FailingSink;

// All the numbers go into one text with a space after each, so a digit lost, added or left over
// from the number before shows in the comparison. The decimals sit on both sides of each new
// digit, as 9 and 10 or 999 and 1000 do. Hexadecimal is expected in capitals, with no prefix and
// no leading zeros, and 0 as a single digit.
TEST(TextWriter, NumbersAreWrittenAsPrintfWritesThem)
{
    // -2147483648 has no positive counterpart in 32 bits, so a conversion that merely negates the
    // value would overflow on it.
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

// The error is sticky: once a flush has failed, error() keeps the sink's code, each later flush
// returns false, and the sink isn't called again.
TEST(TextWriter, AFailedWriteStaysFailedAndNothingIsWrittenAfterIt)
{
    constexpr int no_space = 28;
    // The first write fits, the second does not.
    FailingSink sink(no_space, 5);
    TextWriter out(sink, 256);
    out.put("first");
    // Flushed apart from the second text, so that the sink gets two separate writes: the five
    // bytes it takes and then six that it refuses.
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
    // The accepted "first" and the refused "second". A count of three would mean that the writer
    // had tried its sink again after the failure, even if no text had come through.
    EXPECT_EQ(sink.writes(), 2);
    EXPECT_EQ(sink.text(), "first");
}

// Records each block the writer hands over.
class BlockSink final : public OutputSink {
public:
    int write(std::string_view text) override
    {
        // Copied into a string of its own, since the view need not stay valid once the call
        // returns.
        blocks_.emplace_back(text);
        return 0;
    }
    [[nodiscard]] const std::vector<std::string>& blocks() const { return blocks_; }

private:
    // One entry for each write, in order. The bounds between writes are what these tests look at,
    // and a single joined text would lose them.
    std::vector<std::string> blocks_;
};

TEST(TextWriter, FlushesBeforeAReservationThatDoesNotFitBehindTheTextBuffered)
{
    // At the edge of the smallest buffer: the number's room does not fit
    // behind the first text, and the last text is longer than the buffer.
    BlockSink sink;
    TextWriter out(sink, TextWriter::largest_reservation);
    // With a buffer of 512 bytes this is 510, which leaves two: too few even for the five digits
    // of 12345, so the buffer must be flushed before the number is written.
    const std::string first(TextWriter::largest_reservation - 2, 'a');
    const std::string last(600, 'b');
    out.put(first);
    out.put_decimal(12345);
    out.put(last);
    out.flush();
    std::string text;
    // How the number and the long text are divided is left open. Each block must stay within the
    // capacity, and the blocks joined must give the whole text in order.
    for (const std::string& block : sink.blocks()) {
        EXPECT_LE(block.size(), out.capacity());
        text += block;
    }
    // An ASSERT, since front() of an empty vector is undefined: the test has to end here if
    // nothing was written.
    ASSERT_FALSE(sink.blocks().empty());
    EXPECT_EQ(sink.blocks().front(), first);
    EXPECT_EQ(text, first + "12345" + last);
}

TEST(TextWriter, GathersCharactersIntoOneBlockAndPutsOneAfterAFullBufferIntoTheNext)
{
    BlockSink sink;
    TextWriter out(sink, TextWriter::largest_reservation);
    out.put('a');
    out.put('b');
    // The buffer full to its last byte, then a character.
    const std::string rest(TextWriter::largest_reservation - 2, 'c');
    // 'a', 'b' and these 510 characters make exactly 512. A full buffer may not lose its last
    // byte, nor may the 'd' after it be written past the end.
    out.put(rest);
    out.put('d');
    out.flush();
    // The whole list is compared, so an empty block, or "ab" handed over by itself, fails the test
    // as well.
    EXPECT_EQ(sink.blocks(), (std::vector<std::string>{"ab" + rest, "d"}));
}

TEST(TextWriter, ADroppedCursorWritesNothingAndTheLargestRoomsAreWrittenWhole)
{
    StringSink sink;
    TextWriter out(sink);
    OutputCursor dropped = out.reserve(4);
    dropped.put("lost");
    // Dropping closes the room as a commit does, but leaves its text out: "lost" is missing from
    // the expected text, and the next reservation may be made.
    out.drop(dropped);

    // A room and a part of the largest size, written to the last byte.
    const std::string field(TextWriter::largest_reservation, 'f');
    OutputCursor whole = out.reserve(TextWriter::largest_reservation);
    // The width in angle brackets is what counts against the room, whatever the length passed.
    // Here both are 512, so the field fills the room exactly.
    whole.put_field<TextWriter::largest_reservation>(field.data(), field.size());
    out.commit(whole);
    OutputCursor list = out.reserve_parts(1, TextWriter::largest_reservation);
    OutputCursor part = list.part(TextWriter::largest_reservation);
    // 511 characters here and the '.' after them fill the part's 512 bytes. The '.' differs from
    // the rest so that the loss of the last byte would show.
    part.put(std::string(TextWriter::largest_reservation - 1, 'p'));
    part.put('.');
    list.keep(part);
    out.commit(list);
    // As many parts as the buffer has room for.
    OutputCursor most = out.reserve_parts(out.most_parts(), 1);
    for (std::size_t index = 0; index < out.most_parts(); ++index) {
        OutputCursor each = most.part(1);
        each.put('m');
        // One part is open at a time: it has to be kept before the next is asked for, and all of
        // them before the room is committed.
        most.keep(each);
    }
    out.commit(most);
    out.flush();
    EXPECT_EQ(sink.text(),
              field + std::string(TextWriter::largest_reservation - 1, 'p') + '.' + std::string(out.most_parts(), 'm'));
}

// A writer of its own for each case of the death tests.
struct OwnWriter {
    // Declared before the writer because members are built in this order and the writer is built
    // from the sink.
    StringSink sink;
    TextWriter out{sink};
};

// EXPECT_DEATH runs its statement in a process of its own and matches what that writes to standard
// error against a regular expression. What is expected depends on check_every_write: with it, the
// misuse is reported where it happens, with the place of the reservation; without it, two cases
// are tried and the rest are passed over.
TEST(OutputCursorDeathTest, AWritePastItsRoomStopsTheProgramNamingThePlace)
{
#if GTEST_HAS_DEATH_TEST
    // The line ends there, with a carriage return before the newline where
    // the standard error is a Windows text stream; the C library may write
    // more of its own after it as it aborts.
    const std::string line_end = "\r?\n";
    const std::string prefix = "^cfgshow: internal error: ";
    // The compiler may give the file's name with any folders before it, hence the leading ".*".
    const std::string here = ".*text_writer_test\\.cpp:";
    // Rooms counted one byte short: a plain one, and a part of a list's.
    const auto plain = [] {
        OwnWriter writer;
        // The expected line number is that of this reservation, counted back from __LINE__ four
        // lines further down. A line added in between, even a comment, must be added to that count
        // too.
        OutputCursor cursor = writer.out.reserve(3);
        cursor.put("four");
        writer.out.commit(cursor);
    };
    const int plain_line = __LINE__ - 4;
    if constexpr (!check_every_write) {
        // An optimised build finds the room overrun when it is committed,
        // and names no place.
        EXPECT_DEATH(plain(), prefix + "4 bytes written into the 3 bytes reserved" + line_end);
        // Nor does it hold a reservation to the most one may take: one
        // larger than the whole buffer stops it when room is made for it.
        const auto larger_than_the_buffer = [] {
            StringSink sink;
            TextWriter out(sink, TextWriter::largest_reservation);
            OutputCursor cursor = out.reserve(TextWriter::largest_reservation + 1);
            out.drop(cursor);
        };
        // The sizes are spelled out in the pattern, 512 and one more, so a change of
        // largest_reservation has to be made here and in the messages of the table below too.
        EXPECT_DEATH(larger_than_the_buffer(),
                     prefix + "a room of 513 bytes, more than the buffer's 512, reserved" + line_end);
        return;
    }
    EXPECT_DEATH(plain(), prefix + "a write of 4 bytes with 3 left of the 3 bytes reserved at " + here +
                              std::to_string(plain_line) + line_end);
    const auto second_reservation = [] {
        OwnWriter writer;
        // The message names both places, the second reservation first. Their lines are worked out
        // from __LINE__ five lines below this one, and the second must stay directly under the
        // first.
        OutputCursor open = writer.out.reserve(4);
        OutputCursor second = writer.out.reserve(4);
        writer.out.commit(second);
        writer.out.commit(open);
    };
    const int open_line = __LINE__ - 5;
    EXPECT_DEATH(second_reservation(), prefix + "a reservation at " + here + std::to_string(open_line + 1) +
                                           " while the room reserved at " + here + std::to_string(open_line) +
                                           " is open" + line_end);

    struct Case {
        const char* what;
        // A plain function pointer, so a case is a lambda that captures nothing and makes its own
        // writers. No state passes from one case to the next.
        void (*run)();
        std::string message;
    };
    // Any line number is accepted, so the cases below can be moved or added to without counting
    // lines.
    const std::string at = " reserved at " + here + "[0-9]+";
    const std::vector<Case> cases{
        {"a part counted short",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve_parts(2, 3);
             OutputCursor first = cursor.part(3);
             // 12 has two digits, yet 16 bytes are counted: a number is checked by the most it may
             // write, so that a room too small is found whatever the value.
             first.put_decimal(12);
             cursor.keep(first);
             writer.out.commit(cursor);
         },
         "a write of 16 bytes with 3 left of the 3 bytes" + at},
        {"one byte past the room",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve(2);
             cursor.put("ab");
             cursor.put('c');
             writer.out.commit(cursor);
         },
         "a write of 1 byte with 0 left of the 2 bytes" + at},
        {"a field wider than the room",
         [] {
             OwnWriter writer;
             const std::string field(40, 'f');
             OutputCursor cursor = writer.out.reserve(10);
             // Five bytes of text but a width of 40, and it is the width that must fit. The source
             // is 40 bytes long to match it.
             cursor.put_field<40>(field.data(), 5);
             writer.out.commit(cursor);
         },
         "a write of 40 bytes with 10 left of the 10 bytes" + at},
        {"a hexadecimal number in less than its room",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve(3);
             cursor.put_hex(0xA);
             writer.out.commit(cursor);
         },
         "a write of 16 bytes with 3 left of the 3 bytes" + at},
        {"two puts that overflow a part",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve_parts(2, 5);
             OutputCursor part = cursor.part(5);
             part.put("abc");
             // "abc" leaves two of the part's five bytes. The room still has five more for a
             // second part, but a write is held to the part it goes to.
             part.put("def");
             cursor.keep(part);
             writer.out.commit(cursor);
         },
         "a write of 3 bytes with 2 left of the 5 bytes" + at},
        {"a second part of a room of one",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve_parts(1, 4);
             OutputCursor first = cursor.part(4);
             // Nothing was written to this part, yet its four bytes are spent: the room has none
             // left for another.
             cursor.keep(first);
             OutputCursor second = cursor.part(4);
             cursor.keep(second);
             writer.out.commit(cursor);
         },
         "a part of 4 bytes with 0 left of the 4 bytes" + at},
        {"a skip past what a room gave",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve(8);
             static_cast<void>(cursor.room(3));
             // The limit is the three bytes that room() gave, not the eight reserved.
             cursor.skip(4);
             writer.out.commit(cursor);
         },
         "a skip of 4 bytes past the 3 bytes a room gave, in the room" + at},
        {"a room larger than any",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve(TextWriter::largest_reservation + 1);
             writer.out.drop(cursor);
         },
         "a room of 513 bytes, more than the 512 a reservation may take," + at},
        {"parts larger than any room",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve_parts(1, TextWriter::largest_reservation + 1);
             writer.out.drop(cursor);
         },
         "parts of 513 bytes, more than the 512 a reservation may take," + at},
        {"one part more than the buffer holds",
         [] {
             OwnWriter writer;
             // 129 parts of one byte each: the number of parts is limited by itself, however small
             // they are.
             OutputCursor cursor = writer.out.reserve_parts(writer.out.most_parts() + 1, 1);
             writer.out.drop(cursor);
         },
         "129 parts, more than the 128 the buffer has room for," + at},
        {"a put while a cursor is open",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve(4);
             writer.out.put('x');
             writer.out.commit(cursor);
         },
         "a put at " + here + "[0-9]+ while the room" + at + " is open"},
        {"a flush while a cursor is open",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve(4);
             writer.out.flush();
             writer.out.commit(cursor);
         },
         "a flush at " + here + "[0-9]+ while the room" + at + " is open"},
        {"a cursor committed twice",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve(4);
             writer.out.commit(cursor);
             writer.out.commit(cursor);
         },
         "a commit at " + here + "[0-9]+ of the room" + at + ", which is not the one open"},
        {"a cursor dropped after its commit",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve(4);
             writer.out.commit(cursor);
             writer.out.drop(cursor);
         },
         "a drop at " + here + "[0-9]+ of the room" + at + ", which is not the one open"},
        {"a cursor committed to another writer",
         [] {
             OwnWriter first;
             OwnWriter second;
             OutputCursor cursor = first.out.reserve(4);
             // The cursor is open, but in the other writer: each writer accepts the cursor that it
             // has open itself.
             second.out.commit(cursor);
         },
         "a commit at " + here + "[0-9]+ of the room" + at + ", which is not the one open"},
        {"a write to a room while a part of it is open",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve_parts(2, 3);
             OutputCursor part = cursor.part(3);
             cursor.put('x');
             cursor.keep(part);
             writer.out.commit(cursor);
         },
         "a write of the room" + at + " while a part of it is open"},
        {"a commit while a part is open",
         [] {
             OwnWriter writer;
             OutputCursor cursor = writer.out.reserve_parts(2, 3);
             // Taking the part is enough to leave it open. It is neither written to nor kept, and
             // the commit must still be refused.
             const OutputCursor part = cursor.part(3);
             static_cast<void>(part);
             writer.out.commit(cursor);
         },
         "a commit of the room" + at + " while a part of it is open"},
        {"a part kept by a room not its own",
         [] {
             OwnWriter first;
             OwnWriter second;
             OutputCursor one = first.out.reserve_parts(2, 3);
             OutputCursor other = second.out.reserve_parts(2, 3);
             OutputCursor part = one.part(3);
             // Both rooms have the same shape and an equal claim to a part of three bytes, so what
             // decides is which room the part was taken from.
             other.keep(part);
         },
         "a keep of a part that is not the open part of the room" + at},
    };
    for (const Case& each : cases) {
        // Names the case in a failure, as all of them fail at the same line.
        SCOPED_TRACE(each.what);
        EXPECT_DEATH(each.run(), prefix + each.message + line_end);
    }
#else
    GTEST_SKIP() << "this build cannot run a death test: it has no process to stop apart from the test's own";
#endif
}

} // namespace
} // namespace cfgshow::test
