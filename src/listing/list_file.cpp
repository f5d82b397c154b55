/*
 * Runs the sections in the order their text appears, all but the header block through one Listing,
 * whose set of cut tables is complete only after the last section.
 */
#include "listing/list_file.h"

#include "listing/listing.h"
#include "listing/sections.h"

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

} // namespace cfgshow
