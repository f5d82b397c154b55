// Gateway, the gateway's paths, the Attach table, Save, Orphans, BBSFiles and
// the Arc options.

#include "listing/sections.h"
#include "listing/text_helpers.h"

#include <array>
#include <utility>

namespace cfgshow {

namespace {

// Writes a path statement with its options on one line. An empty path drops the whole statement,
// whatever the flags hold.
void write_flagged_path(TextWriter& out, std::string_view keyword, const LongText& path, std::int16_t flags,
                        std::span<const FlagKeyword> keywords)
{
    if (path.empty()) {
        return;
    }
    out.put(keyword);
    put_quoted(out, to_path_form(path).view());
    put_flags(out, flags, keywords);
    out.put('\n');
}

} // namespace

void write_gateway_statements(Listing& listing)
{
    const CompiledHeader& header = listing.header();
    TextWriter& out = listing.out();

    // gateway_on alone decides whether there is a statement; a text stored while it is 0 is not
    // listed. When it is set without a text, the bare keyword is written.
    if (header.gateway_on != 0) {
        if (header.gateway_text.empty()) {
            out.put("Gateway\n");
        } else {
            write_quoted_statement(out, "Gateway\t\t", header.gateway_text.view());
        }
    }

    // The array's order is the order of the statements. It holds pointers into the header, so the
    // paths are not copied.
    const std::array<std::pair<std::string_view, const LongText*>, 5> paths{{
        {"Debug\t\t", &header.debug_path},
        {"Log\t\t", &header.log_path},
        {"Signature\t", &header.signature_path},
        {"Mail\t\t", &header.mail_path},
        {"Files\t\t", &header.files_path},
    }};
    for (const auto& [keyword, path] : paths) {
        write_quoted_statement(out, keyword, to_path_form(*path).view());
    }

    // Unlike Name, the record is decoded first, because it is written as a path and not as plain
    // text.
    listing.list_records<Table::attach>([&](auto bytes) {
        static constexpr std::string_view keyword = "Attach\t\t";
        OutputCursor cursor = out.reserve(room_of(keyword, quoted_room<LongText>, '\n'));
        cursor.put(keyword);
        put_quoted_path(cursor, LongText::decode(bytes));
        cursor.put('\n');
        out.commit(cursor);
    });

    write_quoted_statement(out, "Spool\t\t", to_path_form(header.spool_path).view());

    // Each keyword starts with a space because it comes straight after the quoted path. Flags of 5
    // hold the bits 0x01 and 0x04, the entries for MAILIN and NEWSIN.
    static constexpr std::array<FlagKeyword, 4> save_keywords{{
        {0x01, " MAILIN"},
        {0x02, " MAILOUT"},
        {0x04, " NEWSIN"},
        {0x08, " NEWSOUT"},
    }};
    write_flagged_path(out, "Save\t\t", header.save_path, header.save_flags, save_keywords);

    // Orphans takes only the incoming options.
    static constexpr std::array<FlagKeyword, 2> orphans_keywords{{{0x01, " MAILIN"}, {0x04, " NEWSIN"}}};
    // NEWSIN keeps the bit 0x04 that it has for Save, so the table skips 0x02. Orphans flags of
    // 0x0F have just two bits with a keyword here.
    write_flagged_path(out, "Orphans\t\t", header.orphans_path, header.orphans_flags, orphans_keywords);

    write_quoted_statement(out, "BBSFiles\t", to_path_form(header.bbs_files_path).view());

    if (header.arc_flags != 0) {
        // These keywords carry their space at the end instead, since the tabs after Arc already
        // set off the first one.
        static constexpr std::array<FlagKeyword, 4> arc_keywords{{
            {0x01, "FIDO "},
            {0x02, "TEXT "},
            {0x04, "ORPHANS "},
            {0x08, "SAVE "},
        }};
        out.put("Arc\t\t");
        put_flags(out, header.arc_flags, arc_keywords);
        out.put('\n');
    }

    // Written whether or not there was an Arc line, so the section closes with a line break of its
    // own in both cases.
    out.put('\n');
}

} // namespace cfgshow
