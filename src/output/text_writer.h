#pragma once

// The one buffered writer through which a listing goes out. Text is gathered
// in a large buffer and handed to the sink in big blocks; once the sink has
// failed, further text is dropped and the failure stays visible to the caller.

#include "format/bytes.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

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

// Collects everything written, for tests and the fuzzer.
class StringSink final : public OutputSink {
public:
    int write(std::string_view text) override
    {
        text_.append(text);
        return 0;
    }
    [[nodiscard]] const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Writes into room that TextWriter::reserve() made, with no check of its
// own: a run of puts costs one check of the buffer in all, not one each.
class OutputCursor {
public:
    explicit OutputCursor(char* next) : next_(next) {}

    void put(std::string_view text)
    {
        std::memcpy(next_, text.data(), text.size());
        next_ += text.size();
    }

    void put(char c) { *next_++ = c; }

    // As TextWriter::put_text: the whole field is copied, its text kept.
    template <std::size_t Width>
    void put_text(ByteArray<Width> field)
    {
        std::memcpy(next_, field.data(), Width);
        next_ += text_in(field).size();
    }

    // As TextWriter::put(FixedText).
    template <std::size_t Width>
    void put(const FixedText<Width>& text)
    {
        std::memcpy(next_, text.whole_field().data(), Width);
        next_ += text.view().size();
    }

    // Keeps `size` bytes written through position().
    void skip(std::size_t size) { next_ += size; }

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
        std::memcpy(next_, start, 16);
        next_ += digits.data() + 16 - start;
    }

    // %lX: unsigned hexadecimal in capitals, no leading zeros.
    void put_hex(std::uint32_t value)
    {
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
    char* next_;
};

class TextWriter {
public:
    // Blocks of 64 KiB fit a pipe's default capacity whole, so that a write to
    // a reader that keeps up returns at once and never waits for it.
    static constexpr std::size_t default_capacity = std::size_t{1} << 16U;

    // The most that one reserve() may ask for, and so the smallest buffer:
    // room for the widest field of the file, or for an address piece with
    // what goes around it.
    static constexpr std::size_t largest_reservation = 512;

    explicit TextWriter(OutputSink& sink, std::size_t capacity = default_capacity);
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

    // Writes the text of a fixed-width field of the file. The whole field is
    // copied, a size known when compiling and so cheaper than a copy of the
    // text's own length, and only the text is kept: what follows overwrites
    // the rest.
    template <std::size_t Width>
    void put_text(ByteArray<Width> field)
    {
        static_assert(Width <= largest_reservation, "a field must fit the buffer whole");
        OutputCursor cursor = reserve(Width);
        cursor.put_text(field);
        commit(cursor);
    }

    // Writes a text held by value. Its whole field is copied, for the reason
    // put_text copies it whole.
    template <std::size_t Width>
    void put(const FixedText<Width>& text)
    {
        static_assert(Width <= largest_reservation, "a field must fit the buffer whole");
        OutputCursor cursor = reserve(Width);
        cursor.put(text);
        commit(cursor);
    }

    // Room for `size` bytes, at most largest_reservation, to be written
    // through the cursor and then handed back to commit().
    OutputCursor reserve(std::size_t size)
    {
        if (capacity_ - used_ < size) {
            flush();
        }
        return OutputCursor(buffer_.get() + used_);
    }

    void commit(const OutputCursor& cursor) { used_ = static_cast<std::size_t>(cursor.position() - buffer_.get()); }

    [[nodiscard]] std::size_t capacity() const { return capacity_; }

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

    OutputSink& sink_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

} // namespace cfgshow
