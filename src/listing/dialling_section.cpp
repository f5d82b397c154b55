// Editor, the Name table, the modem and dialling strings, the FidoAlias table
// and the Forward table.

#include "listing/sections.h"
#include "listing/text_helpers.h"

#include <array>
#include <utility>

namespace cfgshow {

namespace {

void write_fido_alias(TextWriter& out, const FidoAliasRecord& alias)
{
    out.put("FidoAlias\t");
    put_quoted(out, alias.alias_from.view());
    out.put(' ');
    put_quoted(out, alias.alias_to.view());
    out.put(' ');
    const NodeAddress& address = alias.alias_address;
    if (address.zone == -1 && address.net == -1 && address.node == -1 && address.point == -1) {
        out.put("local");
    } else {
        put_zone_net_node(out, address);
        // Unlike Node and Aka, a FidoAlias point of 0 is written.
        if (address.point != -1) {
            out.put('.');
            out.put_decimal(address.point);
        }
    }
    if (!alias.alias_note.empty()) {
        out.put(' ');
        put_quoted(out, alias.alias_note.view());
    }
    out.put('\n');
}

// Whether `count` address pieces can be read from the current position. Each
// piece takes at least one byte and at most a piece's limit, so a long enough
// rest of the file answers without reading.
bool address_pieces_fit(ByteStream& stream, std::int64_t count)
{
    if (static_cast<std::uint64_t>(count) <= stream.remaining() / address_piece_limit) {
        return true;
    }
    const std::uint64_t start = stream.position();
    bool whole = true;
    for (std::int64_t i = 0; i < count && whole; ++i) {
        whole = !stream.take_piece(address_piece_limit, '\n').empty();
    }
    stream.seek(start);
    return whole;
}

void write_forwards(Listing& listing)
{
    const TableRef& ref = listing.header.forward_table;
    if (ref.count <= 0) {
        return;
    }
    TextWriter& out = listing.out;
    ByteStream& stream = listing.stream;
    listing.seek_table(ref);
    for (std::int32_t index = 0; index < ref.count; ++index) {
        const auto bytes = stream.take<forward_record_size>();
        const auto forward = bytes ? std::optional(decode_forward(*bytes)) : std::nullopt;
        const std::int64_t addresses = forward ? std::max<std::int16_t>(forward->address_count, 0) : 0;
        if (!forward || !address_pieces_fit(stream, addresses)) {
            listing.mark_cut(Table::forward);
            return;
        }
        out.put("# there are ");
        out.put_decimal(forward->address_count);
        out.put(" addresses for this Forward command\nForward ");
        put_quoted(out, forward->forward_name.view());
        for (std::int64_t i = 0; i < addresses; ++i) {
            const auto piece = stream.take_piece(address_piece_limit, '\n');
            if (piece.empty()) {
                listing.mark_cut(Table::forward);
                return;
            }
            out.put(" \\\n\t");
            put_quoted(out, address_piece_text(piece));
        }
        out.put("\n\n");
    }
}

} // namespace

void write_dialling_statements(Listing& listing)
{
    const CompiledHeader& header = listing.header;
    TextWriter& out = listing.out;

    write_quoted_statement(out, "Editor\t\t", to_path_form(header.editor).view());

    const std::int32_t names = listing.list_records<short_text_size>(Table::name, [&](auto bytes, auto, auto) {
        out.put("Name\t\t");
        put_quoted(out, bytes);
        out.put('\n');
    });
    if (names > 0) {
        out.put('\n');
    }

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
        listing.list_records<fido_alias_record_size>(Table::fido_alias, [&](auto bytes, auto, auto) {
            write_fido_alias(out, decode_fido_alias(bytes));
        });
    if (aliases > 0) {
        out.put('\n');
    }

    write_forwards(listing);
}

} // namespace cfgshow
