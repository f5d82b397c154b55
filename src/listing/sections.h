#pragma once

// The sections of a listing, which list_file writes one after the other.

#include "format/records.h"
#include "listing/listing.h"
#include "output/text_writer.h"

#include <string_view>

namespace cfgshow {

void write_listing_header(std::string_view name, const CompiledHeader& header, TextWriter& out);
void write_site_statements(Listing& listing);
void write_dialling_statements(Listing& listing);
void write_gateway_statements(Listing& listing);
void write_news_statements(Listing& listing);

} // namespace cfgshow
