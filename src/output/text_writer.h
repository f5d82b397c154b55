#pragma once

// The one buffered writer through which a listing goes out. Text is gathered
// in a large buffer and handed to the sink in big blocks; once the sink has
// failed, further text is dropped and the failure stays visible to the caller.

#include "format/uninitialized_buffer.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>

namespace cfgshow {

class OutputSink {
public:
    OutputSink() = default;
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;
    OutputSink(OutputSink&&) = delete;
    OutputSink& operator=(OutputSink&&) = delete;
    virtual ~OutputSink() = default;

    // Writes all of `text`; returns 0, or the system's error number when it
    // could not.
    virtual int write(std::string_view text) = 0;
};

// Whether the writer and its cursors check each write against its room and
// each cursor against the one open: in debug builds, under the sanitizers
// (the fuzzers' too), and in an optimised build configured with
// CFGSHOW_CHECK_EVERY_WRITE, as the clang-libcxx port is, so that the test
// suite runs checked there. Any other optimised build, the release and the
// other ports among them, checks a room when it is committed; see
// TextWriter's overrun_slack() for why no write then leaves the buffer.
#if defined(CFGSHOW_CHECK_EVERY_WRITE) || !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool check_every_write = true;
#elif defined(__has_feature)
inline constexpr bool check_every_write = __has_feature(address_sanitizer);
#else
inline constexpr bool check_every_write = false;
#endif

// A place in the program's sources. current() as a default argument gives the
// place of the call, as std::source_location::current() does, which libc++ 14
// lacks.
struct SourcePlace {
    const char* file = "";
    int line = 0;

    static constexpr SourcePlace current(const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        return {file, line};
    }
};

// No place: an optimised build that does not check every write names none,
// so that a cursor carries nothing more than its room and the program no
// path of the machine that built it.
struct NoPlace {
    static constexpr NoPlace current() { return {}; }
};

// The place of a reservation or of a write, where a stop message names it.
using CodePlace = std::conditional_t<check_every_write, SourcePlace, NoPlace>;

// Each of these reports on the standard error, in one line, how a room was
// misused, and aborts: the count or the code is wrong, not the file. They are
// given values rather than a cursor, so that a cursor can stay in registers.

// A write, a part or a room() of `size` bytes with `left` left of the `room`
// bytes reserved at `reserved_at`; `what` is "a write", "a part" or "a room".
[[noreturn]] void stop_at_overrun(std::string_view what, std::size_t size, std::size_t left, std::size_t room,
                                  CodePlace reserved_at);
// A cursor committed with `written` bytes in its `room` bytes.
[[noreturn]] void stop_at_overshoot(std::size_t written, std::size_t room, CodePlace reserved_at);
// A skip() of `size` bytes where room() gave only `given`.
[[noreturn]] void stop_at_skip(std::size_t size, std::size_t given, CodePlace reserved_at);
// A reservation of `size` bytes, or of parts of that size, where at most
// `most` fit.
[[noreturn]] void stop_at_oversized(std::string_view what, std::size_t size, std::size_t most, CodePlace reserved_at);
// A reservation of `parts` parts where the buffer has room for `most`.
[[noreturn]] void stop_at_too_many_parts(std::size_t parts, std::size_t most, CodePlace reserved_at);
// `what` ("a put", "a reservation", ...) at `at` while the cursor reserved at
// `open_at` is open.
[[noreturn]] void stop_while_open(std::string_view what, CodePlace at, CodePlace open_at);
// `what` ("a commit", "a drop") at `at` of the cursor reserved at
// `reserved_at`, which is not the open one.
[[noreturn]] void stop_not_open(std::string_view what, CodePlace at, CodePlace reserved_at);
// `what` ("a write", "a commit", ...) of the cursor reserved at
// `reserved_at` while a part of it is open.
[[noreturn]] void stop_while_part_open(std::string_view what, CodePlace reserved_at);
// A keep of a part that is not the open part of the cursor reserved at
// `reserved_at`.
[[noreturn]] void stop_at_stray_part(CodePlace reserved_at);

// Writes into the room that one TextWriter::reserve() made. Each put takes
// its whole size from the room, as the reservation counts it, however much of
// it stays written: a field its width, a number number_room. Where
// check_every_write holds, a put that does not fit what is left of the room
// stops the program before it writes, naming the place of the reservation,
// whatever the text.
//
// A cursor is neither copied nor moved: it is made where reserve() or part()
// is called, and only the one open is committed, kept or dropped, as the
// checked builds verify. One left open makes every later write of its writer
// stop the program in those builds; one dropped, or never committed, writes
// nothing, as its bytes lie behind the text buffered and what follows
// overwrites them.
class [[nodiscard]] OutputCursor {
public:
    OutputCursor(const OutputCursor&) = delete;
    OutputCursor& operator=(const OutputCursor&) = delete;
    OutputCursor(OutputCursor&&) = delete;
    OutputCursor& operator=(OutputCursor&&) = delete;
    ~OutputCursor() = default;

    void put(std::string_view text)
    {
        check_room(text.size());
        std::memcpy(next_, text.data(), text.size());
        next_ += text.size();
    }

    void put(char c)
    {
        check_room(1);
        *next_++ = c;
    }

    // As TextWriter::put_field. Always inlined, for the writers of fields
    // that stand on it.
    template <std::size_t Width>
    [[gnu::always_inline]] void put_field(const void* field, std::size_t kept)
    {
        check_room(Width);
        std::memcpy(next_, field, Width);
        next_ += kept;
    }

    // The next `size` bytes of the room, for a writer that writes them in
    // place; skip() then keeps as many of them as it wrote.
    [[nodiscard]] char* room(std::size_t size)
    {
        check_room(size, "a room");
        return next_;
    }

    void skip(std::size_t size)
    {
        if constexpr (check_every_write) {
            const auto given = static_cast<std::size_t>(counted_ - next_);
            if (size > given) [[unlikely]] {
                stop_at_skip(size, given, reserved_at_);
            }
        }
        next_ += size;
    }

    // A cursor for the next `size` bytes of the room, whose writes are
    // checked against those alone; keep() then takes what it wrote. One part
    // is open at a time, and the room is not written to while it is.
    [[nodiscard]] OutputCursor part(std::size_t size)
    {
        check_room(size, "a part");
        return {next_, size, reserved_at_, open_part_};
    }

    void keep(const OutputCursor& part)
    {
        if constexpr (check_every_write) {
            if (&part != open_part_) [[unlikely]] {
                stop_at_stray_part(reserved_at_);
            }
            open_part_ = nullptr;
        }
        next_ = part.next_;
    }

    // Room that a number takes: put_decimal writes a block of 16 bytes.
    static constexpr std::size_t number_room = 16;

    // %d and %ld: a signed decimal. Its digits are made two at a time from a
    // table at the end of a block of 16 bytes, which is then copied whole:
    // std::to_chars, a call, takes twice as long for the short numbers of a
    // listing.
    void put_decimal(std::int32_t value)
    {
        static constexpr std::array<char, 200> pairs = [] {
            std::array<char, 200> table{};
            for (std::size_t n = 0; n < 100; ++n) {
                table.at(2 * n) = static_cast<char>('0' + n / 10);
                table.at(2 * n + 1) = static_cast<char>('0' + n % 10);
            }
            return table;
        }();
        check_room(number_room);
        // Room behind the block for its copy, which reads 16 bytes from its start.
        std::array<char, 32> digits{};
        char* start = digits.data() + 16;
        std::uint32_t magnitude =
            value < 0 ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
        const auto put_pair = [&start](std::uint32_t pair) {
            start -= 2;
            const char* digits_of_pair = pairs.data() + std::size_t{2} * pair;
            start[0] = digits_of_pair[0];
            start[1] = digits_of_pair[1];
        };
        for (; magnitude >= 100; magnitude /= 100) {
            put_pair(magnitude % 100);
        }
        if (magnitude >= 10) {
            put_pair(magnitude);
        } else {
            *--start = static_cast<char>('0' + magnitude);
        }
        if (value < 0) {
            *--start = '-';
        }
        std::memcpy(next_, start, number_room);
        next_ += digits.data() + 16 - start;
    }

    // %lX: unsigned hexadecimal in capitals, no leading zeros.
    void put_hex(std::uint32_t value)
    {
        check_room(number_room);
        char* first = next_;
        next_ = std::to_chars(first, first + number_room, value, 16).ptr;
        for (char* c = first; c != next_; ++c) {
            if (*c >= 'a') {
                *c = static_cast<char>(*c - 'a' + 'A');
            }
        }
    }

    [[nodiscard]] char* position() const { return next_; }

private:
    friend class TextWriter;

    // A cursor for the `size` bytes from `next`. `open` is where its maker,
    // the writer or the cursor it is a part of, notes the cursor it has
    // open: this one, made in its place.
    OutputCursor(char* next, std::size_t size, CodePlace reserved_at, const OutputCursor*& open)
        : next_(next),
          end_(next + size),
          start_(next),
          counted_(next),
          reserved_at_(reserved_at)
    {
        if constexpr (check_every_write) {
            open = this;
        }
    }

    // Takes `size` bytes from the room for `what`.
    void check_room(std::size_t size, std::string_view what = "a write")
    {
        if constexpr (check_every_write) {
            if (open_part_ != nullptr) [[unlikely]] {
                stop_while_part_open(what, reserved_at_);
            }
            const auto left = static_cast<std::size_t>(end_ - counted_);
            if (size > left) [[unlikely]] {
                stop_at_overrun(what, size, left, static_cast<std::size_t>(end_ - start_), reserved_at_);
            }
            counted_ += size;
        }
    }

    // Stops the program where the cursor has gone past its room: an
    // optimised build's check of a whole room, when it is committed.
    void check_end() const
    {
        if (next_ > end_) [[unlikely]] {
            stop_at_overshoot(static_cast<std::size_t>(next_ - start_), static_cast<std::size_t>(end_ - start_),
                              reserved_at_);
        }
    }

    char* next_;
    char* end_;
    char* start_;
    // Where the room taken by the puts so far ends: at or after next_, as a
    // put keeps at most the size it takes. Only check_room() moves it, and
    // only where check_every_write holds.
    char* counted_;
    // The part open, where check_every_write holds.
    const OutputCursor* open_part_ = nullptr;
    [[no_unique_address]] CodePlace reserved_at_;
};

class TextWriter {
public:
    // Blocks of 64 KiB fit a pipe's default capacity whole, so that a write to
    // a reader that keeps up returns at once and never waits for it.
    static constexpr std::size_t default_capacity = std::size_t{1} << 16U;

    // The most that one reserve() may ask for, and so the smallest buffer:
    // room for the widest field of the file, or for an address piece with
    // what goes around it. Also the most room of one part of a cursor.
    static constexpr std::size_t largest_reservation = 512;

    explicit TextWriter(OutputSink& sink, std::size_t capacity = default_capacity);
    // As above, but where its buffer cannot be had the writer has none, and
    // says so by has_buffer(), rather than throw (see buffer_or_null); one
    // without a buffer must not be written to.
    TextWriter(OutputSink& sink, std::size_t capacity, std::nothrow_t /*unused*/);
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;
    TextWriter(TextWriter&&) = delete;
    TextWriter& operator=(TextWriter&&) = delete;
    ~TextWriter() = default;

    // Every write of the writer's own, reserve() and flush() take the place
    // of their call, which the checked builds name when a cursor is open.
    void put(std::string_view text, CodePlace at = CodePlace::current())
    {
        check_none_open("a put", at);
        if (text.size() > capacity_ - used_) {
            put_slow(text);
            return;
        }
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
    }

    void put(char c, CodePlace at = CodePlace::current())
    {
        check_none_open("a put", at);
        if (used_ == capacity_) {
            flush();
        }
        buffer_[used_++] = c;
    }

    // Writes the first `kept` bytes of a fixed-width field, at most Width.
    // The whole field is copied, a size known when compiling and so cheaper
    // than a copy of `kept` bytes, and only those are kept: what follows
    // overwrites the rest.
    template <std::size_t Width>
    void put_field(const void* field, std::size_t kept, CodePlace at = CodePlace::current())
    {
        static_assert(Width <= largest_reservation, "a field must fit the buffer whole");
        OutputCursor cursor = reserve(Width, at);
        cursor.put_field<Width>(field, kept);
        commit(cursor, at);
    }

    // As OutputCursor's.
    void put_decimal(std::int32_t value, CodePlace at = CodePlace::current())
    {
        OutputCursor cursor = reserve(OutputCursor::number_room, at);
        cursor.put_decimal(value);
        commit(cursor, at);
    }

    void put_hex(std::uint32_t value, CodePlace at = CodePlace::current())
    {
        OutputCursor cursor = reserve(OutputCursor::number_room, at);
        cursor.put_hex(value);
        commit(cursor, at);
    }

    // Room for `size` bytes, at most largest_reservation, to be written
    // through the cursor and then handed back to commit(), or to drop() to
    // write nothing. A write past the room stops the program, naming
    // `reserved_at`. No other write of the writer's may come between.
    OutputCursor reserve(std::size_t size, CodePlace reserved_at = CodePlace::current())
    {
        check_none_open("a reservation", reserved_at);
        if constexpr (check_every_write) {
            if (size > largest_reservation) [[unlikely]] {
                stop_at_oversized("a room", size, largest_reservation, reserved_at);
            }
        }
        return make_cursor(size, reserved_at);
    }

    // Room for `parts` parts of `part_room` bytes each, at most
    // largest_reservation, as one cursor, for a list whose elements each
    // write through a part() of it: one check of the buffer for them all.
    // At most most_parts() parts.
    OutputCursor reserve_parts(std::size_t parts, std::size_t part_room, CodePlace reserved_at = CodePlace::current())
    {
        check_none_open("a reservation", reserved_at);
        if constexpr (check_every_write) {
            if (part_room > largest_reservation) [[unlikely]] {
                stop_at_oversized("parts", part_room, largest_reservation, reserved_at);
            }
            if (parts > most_parts()) [[unlikely]] {
                stop_at_too_many_parts(parts, most_parts(), reserved_at);
            }
        }
        return make_cursor(parts * part_room, reserved_at);
    }

    [[nodiscard]] std::size_t most_parts() const { return capacity_ / largest_reservation; }

    // Stops the program when the cursor went past its room, then keeps what
    // it wrote.
    void commit(const OutputCursor& cursor, CodePlace at = CodePlace::current())
    {
        close(cursor, "a commit", at);
        cursor.check_end();
        used_ = static_cast<std::size_t>(cursor.position() - buffer_.get());
    }

    // Closes the cursor without keeping anything it wrote.
    void drop(const OutputCursor& cursor, CodePlace at = CodePlace::current()) { close(cursor, "a drop", at); }

    // The bytes behind the capacity that no reservation is given. A cursor
    // writes at most largest_reservation bytes, or at most most_parts()
    // times that through its parts, from a start inside the capacity: the
    // checked builds verify that on the widest fields, where every write
    // is checked against a room of at most that size. A room counted short,
    // which an optimised build finds only at its commit, so still writes
    // inside the buffer.
    [[nodiscard]] std::size_t overrun_slack() const { return most_parts() * largest_reservation; }

    [[nodiscard]] std::size_t capacity() const { return capacity_; }

    [[nodiscard]] bool has_buffer() const { return buffer_ != nullptr; }

    // Hands everything buffered to the sink; false once the sink has failed.
    bool flush(CodePlace at = CodePlace::current());

    // The system's error number of the write that failed, or 0.
    [[nodiscard]] int error() const { return error_; }

private:
    void put_slow(std::string_view text);

    void check_none_open(std::string_view what, CodePlace at) const
    {
        if constexpr (check_every_write) {
            if (open_ != nullptr) [[unlikely]] {
                stop_while_open(what, at, open_at_);
            }
        }
    }

    void close(const OutputCursor& cursor, std::string_view what, CodePlace at)
    {
        if constexpr (check_every_write) {
            if (&cursor != open_) [[unlikely]] {
                stop_not_open(what, at, cursor.reserved_at_);
            }
            if (cursor.open_part_ != nullptr) [[unlikely]] {
                stop_while_part_open(what, cursor.reserved_at_);
            }
            open_ = nullptr;
        }
    }

    OutputCursor make_cursor(std::size_t size, CodePlace reserved_at)
    {
        if (capacity_ - used_ < size) {
            make_room(size, reserved_at);
        }
        if constexpr (check_every_write) {
            open_at_ = reserved_at;
        }
        return {buffer_.get() + used_, size, reserved_at, open_};
    }

    // Flushes for a reservation that does not fit behind the text buffered;
    // stops the program when it is larger than the whole buffer.
    void make_room(std::size_t size, CodePlace reserved_at);

    OutputSink& sink_;
    std::size_t capacity_;
    Buffer<char> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
    // The cursor open and the place of its reservation, where
    // check_every_write holds.
    const OutputCursor* open_ = nullptr;
    [[no_unique_address]] CodePlace open_at_;
};

} // namespace cfgshow
