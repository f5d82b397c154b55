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

bool Listing::address_pieces_fit(std::int64_t count)
{
    const std::uint64_t start = stream_.position();
    std::array<char, address_piece_limit> unused_copy{};
    bool whole = true;
    for (std::int64_t i = 0; i < count && whole; ++i) {
        const std::size_t length = address_piece_at(stream_.peek(address_piece_limit), unused_copy.data()).length;
        stream_.skip(length);
        whole = length != 0;
    }
    stream_.seek(start);
    return whole;
}

} // namespace cfgshow
