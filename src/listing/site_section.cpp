// System, Baud, Node, Aka, DomainName, NodeName with its aliases, the
// Organization and UUCP paths, and every UUCP host with its Send line.

#include "listing/sections.h"
#include "listing/text_helpers.h"

#include <array>

namespace cfgshow {

namespace {

// Types outside 1 to 7, negative ones included, give names[0]: 7 gives "TBBS", while 8 and -1 give
// "Unknown". The range is tested before the cast, so a negative type never becomes a huge index.
std::string_view system_type_name(std::int16_t system_type)
{
    static constexpr std::array<std::string_view, 8> names{
        "Unknown", "Fido_v11w", "Fido_v12e", "Fido", "Opus_v0.00", "Opus", "SEAdog", "TBBS",
    };
    return system_type >= 1 && system_type <= 7 ? names.at(static_cast<std::size_t>(system_type)) : names[0];
}

// Writes one host as a salt comment, the UUCPHost statement with its aliases, and a Send line if
// there are items. The names are read from the file as they are written, so the two each_name
// calls must keep the order of the lists in the file. Either way out ends the entry with one blank
// line.
void write_uucp_host(TextWriter& out, const UucpHostRecord& host, InlineListReader& lists)
{
    static constexpr std::string_view salt_opening = "# salt for this host is \"";
    static constexpr std::string_view keyword = "\".\nUUCPHost\t";
    static constexpr std::string_view full_name_keyword = "   Fullname ";
    static constexpr std::array<FlagKeyword, 5> host_keywords{{
        {0x01, " NEWS"},
        {0x02, " SMAIL"},
        {0x04, " BATCH"},
        {0x08, " COMPRESS12"},
        {0x10, " COMPRESS16"},
    }};
    // One room for the salt's comment and the statement up to its aliases.
    OutputCursor cursor = out.reserve(room_of(salt_opening, ' ', keyword, quoted_room<NameField>, full_name_keyword,
                                              quoted_room<NameField>, flags_room(host_keywords)));
    cursor.put(salt_opening);
    // Only the low byte of the salt is written, as a raw character and not as a number: 0x0141
    // gives "A".
    cursor.put(static_cast<char>(host.salt & 0xFF));
    cursor.put(keyword);
    put_quoted(cursor, host.host_name);
    if (!host.host_full_name.empty()) {
        cursor.put(full_name_keyword);
        put_quoted(cursor, host.host_full_name);
    }
    // Flags 0x05 give " NEWS BATCH"; a bit outside the table writes nothing.
    put_flags(cursor, host.host_flags, host_keywords);
    out.commit(cursor);
    static constexpr std::string_view alias_opening = " \\\n\t\tAlias ";
    static constexpr std::size_t alias_room = room_of(alias_opening, quoted_room<NameField>);
    const bool aliases_whole = lists.each_name(host.alias_count, out, alias_room, [](OutputCursor& cursor, auto alias) {
        cursor.put(alias_opening);
        put_quoted(cursor, alias);
    });
    // The Send items lie after the aliases: after aliases that ran out they
    // cannot be found.
    if (!aliases_whole || host.send_count <= 0) {
        out.put("\n\n");
        return;
    }
    // The newline that ends the UUCPHost statement goes in the Send line's room.
    static constexpr std::string_view send_keyword = "\nSend\t\t";
    // This room covers only the keyword and the host's name; each_name makes room for the items
    // itself, so the cursor is committed before that call.
    OutputCursor send = out.reserve(room_of(send_keyword, quoted_room<NameField>));
    send.put(send_keyword);
    put_quoted(send, host.host_name);
    out.commit(send);
    // The result is not needed: whether or not an item was missing, only the end of the line
    // follows.
    lists.each_name(host.send_count, out, room_of(' ', field_room<NameField>), [](OutputCursor& cursor, auto item) {
        cursor.put(' ');
        put_text(cursor, item);
    });
    out.put("\n\n");
}

} // namespace

void write_site_statements(Listing& listing)
{
    const CompiledHeader& header = listing.header();
    TextWriter& out = listing.out();

    out.put("System\t\t");
    out.put(system_type_name(header.system_type));
    out.put("\nBaud\t\t");
    out.put_decimal(header.baud);
    out.put('\n');
    write_address_line(out, "Node", header.own_address);
    listing.list_records<Table::aka>([&](auto bytes) { write_address_line(out, "Aka", decode_node_address(bytes)); });
    out.put('\n');

    write_quoted_statement(out, "DomainName\t", header.domain_name.view());
    // Written even when both names are empty, unlike the statements of write_quoted_statement. No
    // newline follows the full name, because each alias begins with the backslash and newline that
    // continue the statement.
    out.put("NodeName\t");
    put_quoted(out, header.node_name.view());
    out.put("   Fullname ");
    put_quoted(out, header.full_name.view());
    listing.list_records<Table::node_alias>([&](auto bytes) {
        static constexpr std::string_view alias_opening = " \\\n\t\tAlias ";
        OutputCursor cursor = out.reserve(room_of(alias_opening, quoted_room<NameField>));
        cursor.put(alias_opening);
        put_quoted(cursor, bytes);
        out.commit(cursor);
    });
    // The first newline ends the NodeName statement, with or without aliases; the second leaves a
    // blank line.
    out.put("\n\n");

    write_quoted_statement(out, "Organization\t", header.organization.view());
    write_quoted_statement(out, "BangPath\t", header.bang_path.view());
    write_quoted_statement(out, "SMailPath\t", header.smail_path.view());
    out.put('\n');

    listing.list_entries<Table::uucp_host>(decode_uucp_host, [&](const UucpHostRecord& host, InlineListReader& lists) {
        write_uucp_host(out, host, lists);
    });
}

} // namespace cfgshow
