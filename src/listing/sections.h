#pragma once

// The sections of a listing, written by list_file one after the other, and
// the table reading they share.

#include "format/byte_stream.h"
#include "format/records.h"
#include "listing/list_file.h"
#include "listing/text_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cfgshow {

struct Listing {
    ByteStream& stream;
    const CompiledHeader& header;
    TextWriter& out;
    CutTables cut;

    // Records that `table` ran past the end of the file.
    void mark_cut(Table table) { cut.set(static_cast<std::size_t>(table)); }

    // Seeks to a table with records; an offset that is negative or at or past
    // the end of the file leaves nothing to read.
    void seek_table(const TableRef& ref)
    {
        stream.seek(ref.offset < 0 ? stream.size() : static_cast<std::uint64_t>(ref.offset));
    }

    // Whether `count` elements of `size` bytes each are left to read.
    [[nodiscard]] bool fits(std::int64_t count, std::size_t size) const
    {
        return count <= 0 || static_cast<std::uint64_t>(count) <= stream.remaining() / size;
    }

    // The next name field of an inline list whose length was checked with
    // fits(); nothing only when the file shrank while it was being read.
    std::optional<ByteArray<name_field_size>> next_name(Table table)
    {
        const auto bytes = stream.take<name_field_size>();
        if (!bytes) {
            mark_cut(table);
        }
        return bytes;
    }

    // Lists a table of fixed-size records without inline lists, calling
    // visit(bytes, index, total) for each whole record, where total is the
    // number of records that lie whole in the file. Returns that number.
    template <std::size_t Size, typename Visit>
    std::int32_t list_records(Table table, Visit visit)
    {
        const TableRef& ref = header.table(table);
        if (ref.count <= 0) {
            return 0;
        }
        seek_table(ref);
        const auto whole = static_cast<std::int32_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(ref.count), stream.remaining() / Size));
        if (whole < ref.count) {
            mark_cut(table);
        }
        for (std::int32_t index = 0; index < whole; ++index) {
            const auto bytes = stream.take<Size>();
            if (!bytes) {
                mark_cut(table);
                return index;
            }
            visit(*bytes, index, whole);
        }
        return whole;
    }
};

void write_listing_header(std::string_view name, const CompiledHeader& header, TextWriter& out);
void write_site_statements(Listing& listing);
void write_dialling_statements(Listing& listing);
void write_gateway_statements(Listing& listing);
void write_news_statements(Listing& listing);

// Reads `count` newsgroup names from the current position and writes them
// three to a line; false when the file ended under the list.
bool write_group_list(Listing& listing, Table table, std::int64_t count);

} // namespace cfgshow
