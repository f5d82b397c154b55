#include "listing/sections.h"

#include <array>
#include <utility>

namespace cfgshow {

void write_listing_header(std::string_view name, const CompiledHeader& header, TextWriter& out)
{
    out.put("#\n# ");
    out.put(name);
    out.put(" is a revision ");
    out.put_decimal(static_cast<std::int16_t>(header.revision));
    out.put(" kestal.sys file.\n# ");
    out.put(header.title.view());
    out.put("\n# Filesize = ");
    out.put_decimal(header.file_size);
    out.put(" bytes.\n#\n");

    static constexpr std::array<std::pair<Table, std::string_view>, table_count> lines{{
        {Table::aka, " Aka commands beginning at offset 0x"},
        {Table::node_alias, " NodeName alias statements beginning at offset 0x"},
        {Table::uucp_host, " UucpHost commands beginning at offset 0x"},
        {Table::name, " Name commands beginning at offset 0x"},
        {Table::fido_alias, " FidoAlias commands beginning at offset 0x"},
        {Table::forward, " Forward commands beginning at offset 0x"},
        {Table::attach, " Attach commands beginning at offset 0x"},
        {Table::expire, " Expire commands beginning at offset 0x"},
        {Table::text, " Text commands beginning at offset 0x"},
        {Table::fido, " Fido commands beginning at offset 0x"},
        {Table::trash, " Trashed newsgroups beginning at offset 0x"},
    }};
    for (const auto& [table, text] : lines) {
        const TableRef& ref = header.table(table);
        out.put("# ");
        out.put_decimal(ref.count);
        out.put(text);
        out.put_hex(static_cast<std::uint32_t>(ref.offset));
        // The NodeName alias line has no full stop; the Trash line ends the block.
        switch (table) {
        case Table::node_alias: out.put("\n"); break;
        case Table::trash: out.put(".\n\n"); break;
        default: out.put(".\n"); break;
        }
    }
}

} // namespace cfgshow
