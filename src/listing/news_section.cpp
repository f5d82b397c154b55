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
        write_count_comment(out, list.group_count, "newsgroups", keyword);
        static constexpr std::string_view gap = "\t\t";
        OutputCursor cursor = out.reserve(room_of(keyword, gap, field_room<LongText>, group_line_break));
        cursor.put(keyword);
        cursor.put(gap);
        put_path(cursor, list.list_name);
        cursor.put(group_line_break);
        out.commit(cursor);
        // All names but the last, then the last, so that no name has to ask
        // whether it is the last.
        const std::int64_t count = list.group_count;
        int column = 0;
        const bool groups_whole =
            lists.each_name(count - 1, out, room_of(field_room<NameField>, group_separator_room),
                            [&column](OutputCursor& cursor, auto name, auto) {
                                put_text(cursor, name);
                                put_group_separator(cursor, column);
                            }) &&
            lists.each_name(std::min<std::int64_t>(count, 1), out, room_of(field_room<NameField>, ' '),
                            [](OutputCursor& cursor, auto name, auto) {
                                put_text(cursor, name);
                                cursor.put(' ');
                            });
        if (groups_whole) {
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
        out.put("Expire ");
        out.put_decimal(expire.expire_days);
        if (expire.keep > 0) {
            out.put(" KEEP ");
            out.put_decimal(expire.keep);
        }
        out.put(' ');
        put_quoted_path(out, expire.expire_target);
        out.put('\n');
    });

    out.put("Histcycle ");
    out.put_decimal(header.histcycle);
    out.put('\n');

    write_group_lists<Table::text>(listing, "Text");
    write_group_lists<Table::fido>(listing, "Fido");

    int column = 0;
    const std::int32_t trashed = listing.list_numbered_records<Table::trash>([&](auto bytes, auto index, auto total) {
        if (index == 0) {
            out.put("Trash \\\n\t\t");
        }
        put_text(out, bytes);
        if (index + 1 == total) {
            out.put(' ');
        } else {
            put_group_separator(out, column);
        }
    });
    if (trashed > 0) {
        out.put('\n');
    }

    out.put("\n\n\n");
}

} // namespace cfgshow
