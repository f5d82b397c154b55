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

// Whether a cursor checks each of its writes against its room: in debug
// builds and under the sanitizers, as the test suite and the fuzzers run
// there. An optimised build checks a room when it is committed; see
// TextWriter's overrun_slack() for why no write then leaves the buffer.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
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

// No place: an optimised build names none, so that a cursor carries nothing
// more than its room and the program no path of the machine that built it.
struct NoPlace {
    static constexpr NoPlace current() { return {}; }
};

// The place of a reservation, where a cursor's message names it.
using CodePlace = std::conditional_t<check_every_write, SourcePlace, NoPlace>;

// Reports on the standard error that `size` bytes were written with `left`
// left of the room reserved at `reserved_at`, and aborts. Given the values
// rather than a cursor, so that a cursor can stay in registers.
[[noreturn]] void stop_at_overrun(std::size_t size, std::size_t left, CodePlace reserved_at);

// Writes into the room that one TextWriter::reserve() made. Each put takes
// its whole size from the room, as the reservation counts it, however much of
// it stays written: a field its width, a number number_room. Where
// check_every_write holds, a put that does not fit what is left of the room
// stops the program before it writes, naming the place of the reservation,
// whatever the text: the count is wrong, not the file.
class OutputCursor {
public:
    OutputCursor(char* next, char* end, CodePlace reserved_at)
        : next_(next),
          end_(end),
          counted_(next),
          reserved_at_(reserved_at)
    {
    }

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
        check_room(size);
        return next_;
    }

    void skip(std::size_t size) { next_ += size; }

    // A cursor for the next `size` bytes of the room, whose writes are
    // checked against those alone; keep() then takes what it wrote.
    [[nodiscard]] OutputCursor part(std::size_t size)
    {
        check_room(size);
        return {next_, next_ + size, reserved_at_};
    }

    void keep(const OutputCursor& part) { next_ = part.next_; }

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

    // Stops the program where the cursor has gone past its room: an
    // optimised build's check of a whole room, when it is committed.
    void check_end() const
    {
        if (next_ > end_) [[unlikely]] {
            stop_at_overrun(static_cast<std::size_t>(next_ - end_), 0, reserved_at_);
        }
    }

private:
    // Takes `size` bytes from the room.
    void check_room(std::size_t size)
    {
        if constexpr (check_every_write) {
            const auto left = static_cast<std::size_t>(end_ - counted_);
            if (size > left) [[unlikely]] {
                stop_at_overrun(size, left, reserved_at_);
            }
            counted_ += size;
        }
    }

    char* next_;
    char* end_;
    // Where the room taken by the puts so far ends: at or after next_, as a
    // put keeps at most the size it takes. Only check_room() moves it.
    char* counted_;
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

    void put(std::string_view text)
    {
        if (text.size() > capacity_ - used_) {
            put_slow(text);
            return;
        }
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
    }

    // Writes the first `kept` bytes of a fixed-width field, at most Width.
    // The whole field is copied, a size known when compiling and so cheaper
    // than a copy of `kept` bytes, and only those are kept: what follows
    // overwrites the rest.
    template <std::size_t Width>
    void put_field(const void* field, std::size_t kept)
    {
        static_assert(Width <= largest_reservation, "a field must fit the buffer whole");
        OutputCursor cursor = reserve(Width);
        cursor.put_field<Width>(field, kept);
        commit(cursor);
    }

    // Room for `size` bytes, at most largest_reservation, to be written
    // through the cursor and then handed back to commit(). A write past the
    // room stops the program, naming `reserved_at`.
    OutputCursor reserve(std::size_t size, CodePlace reserved_at = CodePlace::current())
    {
        if constexpr (check_every_write) {
            if (size > largest_reservation) {
                stop_at_overrun(size, largest_reservation, reserved_at);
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
        if constexpr (check_every_write) {
            if (part_room > largest_reservation || parts > most_parts()) {
                stop_at_overrun(part_room, largest_reservation, reserved_at);
            }
        }
        return make_cursor(parts * part_room, reserved_at);
    }

    [[nodiscard]] std::size_t most_parts() const { return capacity_ / largest_reservation; }

    // Stops the program when the cursor went past its room, then keeps what
    // it wrote.
    void commit(const OutputCursor& cursor)
    {
        cursor.check_end();
        used_ = static_cast<std::size_t>(cursor.position() - buffer_.get());
    }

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

    void put(char c)
    {
        if (used_ == capacity_) {
            flush();
        }
        buffer_[used_++] = c;
    }

    // As OutputCursor's.
    void put_decimal(std::int32_t value)
    {
        OutputCursor cursor = reserve(OutputCursor::number_room);
        cursor.put_decimal(value);
        commit(cursor);
    }

    void put_hex(std::uint32_t value)
    {
        OutputCursor cursor = reserve(OutputCursor::number_room);
        cursor.put_hex(value);
        commit(cursor);
    }

    // Hands everything buffered to the sink; false once the sink has failed.
    bool flush();

    // The system's error number of the write that failed, or 0.
    [[nodiscard]] int error() const { return error_; }

private:
    void put_slow(std::string_view text);

    OutputCursor make_cursor(std::size_t size, CodePlace reserved_at)
    {
        if (capacity_ - used_ < size) {
            make_room(size, reserved_at);
        }
        char* next = buffer_.get() + used_;
        return {next, next + size, reserved_at};
    }

    // Flushes for a reservation that does not fit behind the text buffered;
    // stops the program when it is larger than the whole buffer.
    void make_room(std::size_t size, CodePlace reserved_at);

    OutputSink& sink_;
    std::size_t capacity_;
    Buffer<char> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

} // namespace cfgshow
