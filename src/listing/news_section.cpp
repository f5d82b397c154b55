// Expire, Histcycle, the Text and Fido tables with their newsgroups, Trash,
// and the end of the listing.

#include "listing/sections.h"
#include "listing/text_helpers.h"

namespace cfgshow {

namespace {

// Writes the Text or Fido statements of one table.
void write_group_lists(Listing& listing, Table table, std::string_view keyword)
{
    TextWriter& out = listing.out();
    listing.list_entries(table, decode_group_list, [&](const GroupListRecord& list, InlineListReader& lists) {
        write_count_comment(out, list.group_count, "newsgroups", keyword);
        out.put(keyword);
        out.put("\t\t");
        out.put(to_path_form(list.list_name));
        out.put(" \\\n\t\t");
        // A name and the longest separator.
        static constexpr std::size_t room = name_field_size + 5;
        int column = 0;
        const bool groups_whole =
            lists.each_name(list.group_count, out, room, [&](OutputCursor& cursor, auto name, std::int64_t index) {
                cursor.put_text(name);
                put_group_separator(cursor, column, index + 1 == list.group_count);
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

    listing.list_records<expire_record_size>(Table::expire, [&](auto bytes) {
        const ExpireRecord expire = decode_expire(bytes);
        out.put("Expire ");
        out.put_decimal(expire.expire_days);
        if (expire.keep > 0) {
            out.put(" KEEP ");
            out.put_decimal(expire.keep);
        }
        out.put(' ');
        put_quoted(out, to_path_form(expire.expire_target));
        out.put('\n');
    });

    out.put("Histcycle ");
    out.put_decimal(header.histcycle);
    out.put('\n');

    write_group_lists(listing, Table::text, "Text");
    write_group_lists(listing, Table::fido, "Fido");

    int column = 0;
    const std::int32_t trashed =
        listing.list_numbered_records<name_field_size>(Table::trash, [&](auto bytes, auto index, auto total) {
            if (index == 0) {
                out.put("Trash \\\n\t\t");
            }
            out.put_text(bytes);
            put_group_separator(out, column, index + 1 == total);
        });
    if (trashed > 0) {
        out.put('\n');
    }

    out.put("\n\n\n");
}

} // namespace cfgshow
