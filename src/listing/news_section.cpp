// Expire, Histcycle, the Text and Fido tables with their newsgroups, Trash,
// and the end of the listing.

#include "listing/sections.h"
#include "listing/text_helpers.h"

namespace cfgshow {

namespace {

void put_group_separator(TextWriter& out, std::int64_t index, std::int64_t total)
{
    // Three names to a line; the last name is always followed by a space.
    if (index % 3 != 0 || index == total) {
        out.put(' ');
    } else {
        out.put(" \\\n\t\t");
    }
}

// Writes the Text or Fido statements of one table.
void write_group_lists(Listing& listing, Table table, std::string_view keyword_line, std::string_view comment_end)
{
    const TableRef& ref = listing.header.table(table);
    if (ref.count <= 0) {
        return;
    }
    TextWriter& out = listing.out;
    listing.seek_table(ref);
    for (std::int32_t index = 0; index < ref.count; ++index) {
        const auto bytes = listing.stream.take<group_list_record_size>();
        const auto list = bytes ? std::optional(decode_group_list(*bytes)) : std::nullopt;
        if (!list || !listing.fits(list->group_count, name_field_size)) {
            listing.mark_cut(table);
            return;
        }
        out.put("# there are ");
        out.put_decimal(list->group_count);
        out.put(comment_end);
        out.put(keyword_line);
        out.put(to_path_form(list->list_name).view());
        out.put(" \\\n\t\t");
        if (!write_group_list(listing, table, list->group_count)) {
            return;
        }
        out.put("\n\n");
    }
}

} // namespace

bool write_group_list(Listing& listing, Table table, std::int64_t count)
{
    for (std::int64_t i = 1; i <= count; ++i) {
        const auto name = listing.next_name(table);
        if (!name) {
            return false;
        }
        listing.out.put_text(*name);
        put_group_separator(listing.out, i, count);
    }
    return true;
}

void write_news_statements(Listing& listing)
{
    const CompiledHeader& header = listing.header;
    TextWriter& out = listing.out;

    listing.list_records<expire_record_size>(Table::expire, [&](auto bytes, auto, auto) {
        const ExpireRecord expire = decode_expire(bytes);
        out.put("Expire ");
        out.put_decimal(expire.expire_days);
        if (expire.keep > 0) {
            out.put(" KEEP ");
            out.put_decimal(expire.keep);
        }
        out.put(' ');
        put_quoted(out, to_path_form(expire.expire_target).view());
        out.put('\n');
    });

    out.put("Histcycle ");
    out.put_decimal(header.histcycle);
    out.put('\n');

    write_group_lists(listing, Table::text, "Text\t\t", " newsgroups for this Text command\n");
    write_group_lists(listing, Table::fido, "Fido\t\t", " newsgroups for this Fido command\n");

    const std::int32_t trashed =
        listing.list_records<name_field_size>(Table::trash, [&](auto bytes, auto index, auto total) {
            if (index == 0) {
                out.put("Trash \\\n\t\t");
            }
            out.put_text(bytes);
            put_group_separator(out, index + 1, total);
        });
    if (trashed > 0) {
        out.put('\n');
    }

    out.put("\n\n\n");
}

} // namespace cfgshow
