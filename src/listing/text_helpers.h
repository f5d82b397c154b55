#pragma once

// Text helpers shared by the sections of a listing. A put_ helper writes a
// piece of a line and a write_ helper whole lines, newline included; only
// write_escaped, which writes the inside of a quoted operand, keeps its
// established name though it writes a piece.

#include "format/byte_scan.h"
#include "format/records.h"
#include "output/text_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace cfgshow {

// Path form: every backslash becomes a forward slash, all other bytes stay.
template <std::size_t Width>
FixedText<Width> to_path_form(FixedText<Width> text)
{
    const std::span<char> chars = text.chars();
    byte_scan::to_slashes(chars.data(), chars.size());
    return text;
}

// Writes the text of a fixed-width field of the file, to a TextWriter or to
// an OutputCursor, by a copy of the whole field (see put_field). These
// writers of fields, put_path and put_quoted of a field are always inlined:
// GCC would call some of them, which costs more than it saves.
template <typename Out, std::size_t Width>
[[gnu::always_inline]] inline void put_text(Out& out, ByteArray<Width> field)
{
    out.template put_field<Width>(field.data(), text_in(field).size());
}

// The same for a text held by value.
template <typename Out, std::size_t Width>
[[gnu::always_inline]] inline void put_text(Out& out, const FixedText<Width>& text)
{
    out.template put_field<Width>(text.whole_field().data(), text.view().size());
}

// The room of the pieces of what one cursor writes, summed when compiling
// from the pieces themselves: a text its length, a character one, a field
// the whole width that put_text takes (field_room), a number
// OutputCursor::number_room.
struct Room {
    std::size_t size;
};

constexpr std::size_t piece_room(std::string_view text) { return text.size(); }
constexpr std::size_t piece_room(char /*unused*/) { return 1; }
constexpr std::size_t piece_room(Room room) { return room.size; }

template <typename... Pieces>
constexpr std::size_t room_of(const Pieces&... pieces)
{
    return (piece_room(pieces) + ...);
}

// The larger of two rooms, for a piece that is written one way or the other.
template <typename First, typename Second>
constexpr Room larger_room(const First& first, const Second& second)
{
    return {std::max(room_of(first), room_of(second))};
}

template <typename Field>
inline constexpr Room field_room{Field::width};

inline constexpr Room number_room{OutputCursor::number_room};

// A field between double quotes.
template <typename Field>
inline constexpr Room quoted_room{room_of('"', field_room<Field>, '"')};

// Writes a modem or dialling string with its control bytes and its bytes from
// 0x80 up as escapes, rendering at most width - 1 bytes of the field.
void write_escaped(TextWriter& out, std::string_view text, std::size_t width);

// zone:net/node, the part of an address every kind of statement writes.
inline void put_zone_net_node(OutputCursor& out, const NodeAddress& address)
{
    out.put_decimal(address.zone);
    out.put(':');
    out.put_decimal(address.net);
    out.put('/');
    out.put_decimal(address.node);
}

// The room that an address takes at most, its point included.
inline constexpr Room address_room{room_of(number_room, ':', number_room, '/', number_room, '.', number_room)};

// "Node" and "Aka" lines: zone:net/node, and .point only when it is above 0.
// Inline, so that the label's length is known when compiling.
inline void write_address_line(TextWriter& out, std::string_view label, const NodeAddress& address)
{
    static constexpr std::string_view gap = "\t\t";
    OutputCursor cursor = out.reserve(room_of(label, gap, address_room, '\n'));
    cursor.put(label);
    cursor.put(gap);
    put_zone_net_node(cursor, address);
    if (address.point > 0) {
        cursor.put('.');
        cursor.put_decimal(address.point);
    }
    cursor.put('\n');
    out.commit(cursor);
}

// Writes `text` between double quotes, as most operands are listed.
void put_quoted(TextWriter& out, std::string_view text);

// Writes a text held by value in path form, turned where it is written
// rather than in a copy of the text.
template <std::size_t Width>
[[gnu::always_inline]] inline void put_path(OutputCursor& out, const FixedText<Width>& text)
{
    char* start = out.position();
    put_text(out, text);
    byte_scan::to_slashes(start, text.view().size());
}

// The same between double quotes.
template <std::size_t Width>
[[gnu::always_inline]] inline void put_quoted_path(OutputCursor& out, const FixedText<Width>& text)
{
    out.put('"');
    put_path(out, text);
    out.put('"');
}

template <std::size_t Width>
void put_quoted_path(TextWriter& out, const FixedText<Width>& text)
{
    OutputCursor cursor = out.reserve(room_of(quoted_room<FixedText<Width>>));
    put_quoted_path(cursor, text);
    out.commit(cursor);
}

// Writes a text held by value between double quotes.
template <std::size_t Width>
void put_quoted(OutputCursor& out, const FixedText<Width>& text)
{
    out.put('"');
    put_text(out, text);
    out.put('"');
}

// The same, with one check of the buffer for all three parts.
template <std::size_t Width>
void put_quoted(TextWriter& out, const FixedText<Width>& text)
{
    OutputCursor cursor = out.reserve(room_of(quoted_room<FixedText<Width>>));
    put_quoted(cursor, text);
    out.commit(cursor);
}

// Writes the text of a field between double quotes, to a TextWriter or to an
// OutputCursor.
template <typename Out, std::size_t Width>
[[gnu::always_inline]] inline void put_quoted(Out& out, ByteArray<Width> field)
{
    out.put('"');
    put_text(out, field);
    out.put('"');
}

// Where a list of newsgroups goes on to its next line.
inline constexpr std::string_view group_line_break = " \\\n\t\t";

// What comes before each name of a newsgroup list: a space, or a
// continuation and a new line, three names to a line. `left` counts down the
// names the line still takes, which costs less than dividing each name's
// position by three, or counting up to three. A list starts it at
// group_list_start, so that its first name begins a line of its own below
// the keyword, and a list that ends after any name leaves no continuation
// open.
inline constexpr int group_list_start = 1;

template <typename Out>
void put_group_separator(Out& out, int& left)
{
    if (--left != 0) {
        out.put(' ');
    } else {
        left = 3;
        out.put(group_line_break);
    }
}

// The room of either separator.
inline constexpr Room group_separator_room = larger_room(' ', group_line_break);

struct FlagKeyword {
    int bit;
    std::string_view keyword;
};

// Writes the keyword of every bit of `flags` that is set, in the order given.
void put_flags(TextWriter& out, std::int16_t flags, std::span<const FlagKeyword> keywords);

// The same through a cursor, for a table of keywords known when compiling,
// whose lengths the loop, unrolled, then knows too; its room is
// flags_room(keywords).
template <std::size_t Count>
[[gnu::always_inline]] inline void put_flags(OutputCursor& out, std::int16_t flags,
                                             const std::array<FlagKeyword, Count>& keywords)
{
    for (const auto& [bit, keyword] : keywords) {
        if ((flags & bit) != 0) {
            out.put(keyword);
        }
    }
}

template <std::size_t Count>
constexpr Room flags_room(const std::array<FlagKeyword, Count>& keywords)
{
    std::size_t size = 0;
    for (const auto& flag : keywords) {
        size += flag.keyword.size();
    }
    return {size};
}

// "# there are <count> <items> for this <keyword> command", the comment line
// before a statement with a counted list, through a cursor with room for
// count_comment_room(items, keyword), so that a record's writer can reserve
// one room for the comment and the line that follows it.
// Inline, so that the lengths of the words are known when compiling.
namespace count_comment {
inline constexpr std::string_view opening = "# there are ";
inline constexpr std::string_view middle = " for this ";
inline constexpr std::string_view closing = " command\n";
} // namespace count_comment

constexpr Room count_comment_room(std::string_view items, std::string_view keyword)
{
    return {room_of(count_comment::opening, number_room, ' ', items, count_comment::middle, keyword,
                    count_comment::closing)};
}

[[gnu::always_inline]] inline void put_count_comment(OutputCursor& out, std::int16_t count, std::string_view items,
                                                     std::string_view keyword)
{
    out.put(count_comment::opening);
    out.put_decimal(count);
    out.put(' ');
    out.put(items);
    out.put(count_comment::middle);
    out.put(keyword);
    out.put(count_comment::closing);
}

// Writes `keyword`, the quoted operand and a newline, only when the operand is
// not empty.
void write_quoted_statement(TextWriter& out, std::string_view keyword, std::string_view operand);

} // namespace cfgshow
