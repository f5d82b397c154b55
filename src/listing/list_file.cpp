#include "listing/list_file.h"

#include "listing/sections.h"

#include <array>

namespace cfgshow {

CutTables list_file(ByteStream& stream, std::string_view name, const CompiledHeader& header, TextWriter& out)
{
    Listing listing(stream, header, out);
    write_listing_header(name, header, out);
    write_site_statements(listing);
    write_dialling_statements(listing);
    write_gateway_statements(listing);
    write_news_statements(listing);
    return listing.cut();
}

void Listing::seek_table(const TableRef& ref)
{
    stream_.seek(ref.offset < 0 ? stream_.size() : static_cast<std::uint64_t>(ref.offset));
}

bool Listing::lists_fit(const InlineList& list)
{
    if (list.element == InlineList::Element::name_field) {
        return static_cast<std::uint64_t>(list.count) <= stream_.remaining() / name_field_size;
    }
    // Each address piece takes at least one byte and at most a piece's limit,
    // so a long enough rest of the file answers without reading.
    if (static_cast<std::uint64_t>(list.count) <= stream_.remaining() / address_piece_limit) {
        return true;
    }
    const std::uint64_t start = stream_.position();
    std::array<char, address_piece_limit> unused_copy{};
    bool whole = true;
    for (std::int64_t i = 0; i < list.count && whole; ++i) {
        const std::size_t length = address_piece_at(stream_.peek(address_piece_limit), unused_copy.data()).length;
        stream_.skip(length);
        whole = length != 0;
    }
    stream_.seek(start);
    return whole;
}

} // namespace cfgshow
