// Editor, the Name table, the modem and dialling strings, the FidoAlias table
// and the Forward table.

#include "listing/sections.h"
#include "listing/text_helpers.h"

#include <array>
#include <utility>

namespace cfgshow {

namespace {

// Writes one FidoAlias line: both names quoted, then the address or the word local, then the note
// if there is one. The note is written last although it comes before the address in the record.
void write_fido_alias(TextWriter& out, const FidoAliasRecord& alias)
{
    static constexpr std::string_view keyword = "FidoAlias\t";
    static constexpr std::string_view local = "local";
    // One check of the buffer for the whole line.
    static constexpr std::size_t room = room_of(keyword, quoted_room<ShortText>, ' ', quoted_room<ShortText>, ' ',
                                                larger_room(local, address_room), ' ', quoted_room<LongText>, '\n');
    // The room is for the longest line possible, so the puts up to the commit need no check of
    // their own. Any piece added to the line must be added to room_of as well.
    OutputCursor cursor = out.reserve(room);
    cursor.put(keyword);
    put_quoted(cursor, alias.alias_from);
    cursor.put(' ');
    put_quoted(cursor, alias.alias_to);
    cursor.put(' ');
    const NodeAddress& address = alias.alias_address;
    // Only an address with -1 in all four parts is local. With zone 2 and point -1 the address is
    // written, just without its point.
    if (address.zone == -1 && address.net == -1 && address.node == -1 && address.point == -1) {
        cursor.put(local);
    } else {
        put_zone_net_node(cursor, address);
        // Unlike Node and Aka, a FidoAlias point of 0 is written.
        if (address.point != -1) {
            cursor.put('.');
            cursor.put_decimal(address.point);
        }
    }
    // An empty note takes its leading space with it, so the line ends right after the address.
    if (!alias.alias_note.empty()) {
        cursor.put(' ');
        put_quoted(cursor, alias.alias_note);
    }
    cursor.put('\n');
    out.commit(cursor);
}

// Writes the count comment, the keyword and the quoted name through one cursor, then lets the list
// reader add the addresses that follow the record in the file.
void write_forward(TextWriter& out, const ForwardRecord& forward, InlineListReader& lists)
{
    static constexpr std::string_view items = "addresses";
    static constexpr std::string_view keyword = "Forward";
    // One room for the comment and the start of the statement.
    OutputCursor cursor =
        out.reserve(room_of(count_comment_room(items, keyword), keyword, ' ', quoted_room<ShortText>));
    put_count_comment(cursor, forward.address_count, items, keyword);
    cursor.put(keyword);
    cursor.put(' ');
    put_quoted(cursor, forward.forward_name);
    // The commit comes before each_address, which writes to the same out and has no share in the
    // room reserved above.
    out.commit(cursor);
    // The opening string ends the current line with a backslash and starts the next with a tab and
    // a quote, so that the statement runs on over several lines.
    lists.each_address(forward.address_count, out, " \\\n\t\"", "\"");
    out.put("\n\n");
}

} // namespace

void write_dialling_statements(Listing& listing)
{
    const CompiledHeader& header = listing.header();
    TextWriter& out = listing.out();

    write_quoted_statement(out, "Editor\t\t", to_path_form(header.editor).view());

    // The record is nothing but its text field, so its bytes are quoted directly without being
    // decoded into a record first.
    const std::int32_t names = listing.list_records<Table::name>([&](auto bytes) {
        static constexpr std::string_view keyword = "Name\t\t";
        OutputCursor cursor = out.reserve(room_of(keyword, quoted_room<ShortText>, '\n'));
        cursor.put(keyword);
        put_quoted(cursor, bytes);
        cursor.put('\n');
        out.commit(cursor);
    });
    // The count is of records that lay whole in the file, so the blank line appears only if at
    // least one Name was written.
    if (names > 0) {
        out.put('\n');
    }

    // Each opening string already holds the first quote; the loop adds the closing one after the
    // escaped text.
    const std::array<std::pair<std::string_view, const LongText*>, 4> modem_strings{{
        {"ModemInit\t\"", &header.modem_init},
        {"ModemEnd\t\"", &header.modem_end},
        {"DialPrefix\t\"", &header.dial_prefix},
        {"DialSuffix\t\"", &header.dial_suffix},
    }};
    for (const auto& [opening, field] : modem_strings) {
        if (!field->empty()) {
            out.put(opening);
            write_escaped(out, field->view(), LongText::width);
            out.put("\"\n");
        }
    }
    out.put('\n');

    const std::int32_t aliases =
        listing.list_records<Table::fido_alias>([&](auto bytes) { write_fido_alias(out, decode_fido_alias(bytes)); });
    if (aliases > 0) {
        out.put('\n');
    }

    // Forward needs list_entries because addresses follow each record: the decoded address_count
    // tells how many must fit in the file before the entry is written.
    listing.list_entries<Table::forward>(decode_forward, [&](const ForwardRecord& forward, InlineListReader& lists) {
        write_forward(out, forward, lists);
    });
}

} // namespace cfgshow
