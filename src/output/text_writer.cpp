/*
 * Gathers text in one buffer and hands it to the sink when the buffer is full or a flush is asked
 * for. Writes that fit are done inline in the header; the slow paths here run when the space left
 * is too small. The first error of the sink is kept, and later flushes discard their text instead
 * of writing it. The stop functions build one message line for a misused room and abort.
 */
#include "output/text_writer.h"

#include "format/uninitialized_buffer.h"
#include "output/program_name.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace cfgshow {

// capacity_ must be declared before buffer_, as the allocation and overrun_slack() both read it. A
// capacity of 1000 gives one part of 512, so 1512 bytes are allocated.
TextWriter::TextWriter(OutputSink& sink, std::size_t capacity)
    : sink_(sink),
      capacity_(std::max(capacity, largest_reservation)),
      buffer_(uninitialized_buffer<char>(capacity_ + overrun_slack()))
{
}

TextWriter::TextWriter(OutputSink& sink, std::size_t capacity, std::nothrow_t /*unused*/)
    : sink_(sink),
      capacity_(std::max(capacity, largest_reservation)),
      buffer_(buffer_or_null<char>(capacity_ + overrun_slack()))
{
}

bool TextWriter::flush(CodePlace at)
{
    check_none_open("a flush", at);
    if (used_ != 0 && error_ == 0) {
        error_ = sink_.write(std::string_view(buffer_.get(), used_));
    }
    // Emptied after a failure too: put_slow() and make_room() count on a flush to free the whole
    // capacity.
    used_ = 0;
    return error_ == 0;
}

namespace {

template <typename Place>
std::string place_text(const Place& place)
{
    // NoPlace has no file or line, so this must stay a template, where the branch not taken is
    // never instantiated.
    if constexpr (std::is_same_v<Place, SourcePlace>) {
        return " at " + std::string(place.file) + ':' + std::to_string(place.line);
    } else {
        return {};
    }
}

std::string bytes_text(std::size_t size) { return std::to_string(size) + (size == 1 ? " byte" : " bytes"); }

// One write of the whole line, which no other output can split.
[[noreturn]] void stop(const std::string& what)
{
    const std::string line = std::string(message_prefix) + "internal error: " + what + '\n';
    std::fputs(line.c_str(), stderr);
    // No destructor runs and no flush is made, so text still buffered in a writer is lost.
    std::abort();
}

} // namespace

// What is left counts the sizes taken, not the bytes kept: in a room of 20, put_decimal(7) takes
// 16, so a put of 5 is reported with 4 left.
void stop_at_overrun(std::string_view what, std::size_t size, std::size_t left, std::size_t room, CodePlace reserved_at)
{
    stop(std::string(what) + " of " + bytes_text(size) + " with " + std::to_string(left) + " left of the " +
         bytes_text(room) + " reserved" + place_text(reserved_at));
}

void stop_at_overshoot(std::size_t written, std::size_t room, CodePlace reserved_at)
{
    stop(bytes_text(written) + " written into the " + bytes_text(room) + " reserved" + place_text(reserved_at));
}

void stop_at_skip(std::size_t size, std::size_t given, CodePlace reserved_at)
{
    stop("a skip of " + bytes_text(size) + " past the " + bytes_text(given) + " a room gave, in the room reserved" +
         place_text(reserved_at));
}

void stop_at_oversized(std::string_view what, std::size_t size, std::size_t most, CodePlace reserved_at)
{
    stop(std::string(what) + " of " + bytes_text(size) + ", more than the " + std::to_string(most) +
         " a reservation may take, reserved" + place_text(reserved_at));
}

void stop_at_too_many_parts(std::size_t parts, std::size_t most, CodePlace reserved_at)
{
    stop(std::to_string(parts) + " parts, more than the " + std::to_string(most) +
         " the buffer has room for, reserved" + place_text(reserved_at));
}

void stop_while_open(std::string_view what, CodePlace at, CodePlace open_at)
{
    stop(std::string(what) + place_text(at) + " while the room reserved" + place_text(open_at) + " is open");
}

void stop_not_open(std::string_view what, CodePlace at, CodePlace reserved_at)
{
    stop(std::string(what) + place_text(at) + " of the room reserved" + place_text(reserved_at) +
         ", which is not the one open");
}

void stop_while_part_open(std::string_view what, CodePlace reserved_at)
{
    stop(std::string(what) + " of the room reserved" + place_text(reserved_at) + " while a part of it is open");
}

void stop_at_stray_part(CodePlace reserved_at)
{
    stop("a keep of a part that is not the open part of the room reserved" + place_text(reserved_at));
}

void TextWriter::make_room(std::size_t size, CodePlace reserved_at)
{
    flush();
    // Checked in every build. A room of up to largest_reservation fits once flushed, but the
    // product from reserve_parts() may not.
    if (size > capacity_) {
        stop(std::string("a room of ") + bytes_text(size) + ", more than the buffer's " + std::to_string(capacity_) +
             ", reserved" + place_text(reserved_at));
    }
}

void TextWriter::put_slow(std::string_view text)
{
    while (!text.empty()) {
        if (used_ == capacity_) {
            flush();
        }
        // Fills the buffer before flushing: with a capacity of 512 and 500 used, a text of 600
        // goes in as 12, 512 and 76 bytes, and the last 76 stay buffered.
        const std::size_t part = std::min(text.size(), capacity_ - used_);
        std::memcpy(buffer_.get() + used_, text.data(), part);
        used_ += part;
        text.remove_prefix(part);
    }
}

} // namespace cfgshow
