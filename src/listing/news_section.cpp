// Expire, Histcycle, the Text and Fido tables with their newsgroups, Trash,
// and the end of the listing.

#include "listing/sections.h"
#include "listing/text_helpers.h"

#include <algorithm>
#include <cstddef>

namespace cfgshow {

namespace {

// Writes the Text or Fido statements of one table. The keyword is a literal,
// so that its length is known when compiling.
template <Table Which, std::size_t Size>
void write_group_lists(Listing& listing, const char (&keyword_literal)[Size])
{
    TextWriter& out = listing.out();
    listing.list_entries<Which>(decode_group_list, [&](const GroupListRecord& list, InlineListReader& lists) {
        const std::string_view keyword(std::data(keyword_literal), Size - 1);
        static constexpr std::string_view items = "newsgroups";
        static constexpr std::string_view gap = "\t\t";
        // One room for the comment and the keyword's line.
        OutputCursor cursor =
            out.reserve(room_of(count_comment_room(items, keyword), keyword, gap, field_room<LongText>));
        put_count_comment(cursor, list.group_count, items, keyword);
        cursor.put(keyword);
        cursor.put(gap);
        put_path(cursor, list.list_name);
        out.commit(cursor);
        int left_on_line = group_list_start;
        const bool groups_whole =
            lists.each_name(list.group_count, out, room_of(group_separator_room, field_room<NameField>),
                            [&left_on_line](OutputCursor& cursor, auto name) {
                                put_group_separator(cursor, left_on_line);
                                put_text(cursor, name);
                            });
        if (list.group_count <= 0) {
            // An empty list still opens the line of its names.
            out.put(group_line_break);
            out.put("\n\n");
        } else {
            if (groups_whole) {
                out.put(' ');
            }
            out.put("\n\n");
        }
    });
}

} // namespace

void write_news_statements(Listing& listing)
{
    const CompiledHeader& header = listing.header();
    TextWriter& out = listing.out();

    listing.list_records<Table::expire>([&](auto bytes) {
        const ExpireRecord expire = decode_expire(bytes);
        static constexpr std::string_view keyword = "Expire ";
        static constexpr std::string_view keep = " KEEP ";
        // One room for the whole line.
        OutputCursor cursor =
            out.reserve(room_of(keyword, number_room, keep, number_room, ' ', quoted_room<LongText>, '\n'));
        cursor.put(keyword);
        cursor.put_decimal(expire.expire_days);
        if (expire.keep > 0) {
            cursor.put(keep);
            cursor.put_decimal(expire.keep);
        }
        cursor.put(' ');
        put_quoted_path(cursor, expire.expire_target);
        cursor.put('\n');
        out.commit(cursor);
    });

    out.put("Histcycle ");
    out.put_decimal(header.histcycle);
    out.put('\n');

    write_group_lists<Table::text>(listing, "Text");
    write_group_lists<Table::fido>(listing, "Fido");

    // Only the last of the names that lie whole is followed by a space; a
    // name that could not be read ends the line after the one before it.
    int left_on_line = group_list_start;
    const std::int32_t trashed = listing.list_numbered_records<Table::trash>([&](auto bytes, auto index, auto total) {
        if (index == 0) {
            out.put("Trash");
        }
        OutputCursor cursor = out.reserve(room_of(group_separator_room, field_room<NameField>, ' '));
        put_group_separator(cursor, left_on_line);
        put_text(cursor, bytes);
        if (index + 1 == total) {
            cursor.put(' ');
        }
        out.commit(cursor);
    });
    if (trashed > 0) {
        out.put('\n');
    }

    out.put("\n\n\n");
}

} // namespace cfgshow
