/*
 * Writes the block of # lines that opens a listing, first the facts about the file and then a line
 * for each table. Everything comes from the decoded header and no table is read. A table that
 * turns out to be cut therefore still shows the count its directory entry claims.
 */
#include "listing/sections.h"
#include "output/escapes.h"

namespace cfgshow {

void write_listing_header(std::string_view name, const CompiledHeader& header, TextWriter& out)
{
    out.put("#\n# ");
    put_shown_name(out, name);
    out.put(" is a revision ");
    out.put_decimal(header.revision);
    out.put(' ');
    out.put(file_kind);
    out.put(" file.\n# ");
    out.put(header.title.view());
    out.put("\n# Filesize = ");
    out.put_decimal(header.file_size);
    out.put(" bytes.\n#\n");

    for (const TableDescription& description : table_descriptions) {
        const TableRef& ref = header.table(description.table);
        out.put("# ");
        out.put_decimal(ref.count);
        out.put(' ');
        out.put(description.comment_items);
        out.put(" beginning at offset 0x");
        // The cast prints a negative offset as its 32-bit pattern, so -1 shows as eight hex f
        // digits.
        out.put_hex(static_cast<std::uint32_t>(ref.offset));
        out.put(description.comment_full_stop ? ".\n" : "\n");
    }
    // A blank line ends the block.
    out.put('\n');
}

} // namespace cfgshow
