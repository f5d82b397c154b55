#pragma once

// The listing of one file as its sections see it: every table is read
// through Listing, which keeps each read inside the file and marks a table cut
// where it runs past the end; the sections only write what they are given.

#include "format/address_piece.h"
#include "format/byte_stream.h"
#include "format/records.h"
#include "listing/list_file.h"
#include "listing/table_reader.h"
#include "output/text_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace cfgshow {

class Listing {
public:
    Listing(ByteStream& stream, const CompiledHeader& header, TextWriter& out)
        : stream_(stream),
          header_(header),
          out_(out)
    {
    }

    [[nodiscard]] const CompiledHeader& header() const { return header_; }
    [[nodiscard]] TextWriter& out() const { return out_; }

    // The tables that ran past the end of the file so far.
    [[nodiscard]] const CutTables& cut() const { return cut_; }

    // Lists a table of fixed-size records without inline lists, calling
    // visit(bytes) for each record that lies whole in the file, its size the
    // table's. Returns the number of those records.
    template <Table Which, typename Visit>
    std::int32_t list_records(Visit visit)
    {
        return list_numbered_records<Which>(
            [&](ByteArray<record_size_of<Which>> bytes, std::int32_t, std::int32_t) { visit(bytes); });
    }

    // The same, calling visit(bytes, index, total), where total is the number
    // of records that lie whole in the file.
    template <Table Which, typename Visit>
    std::int32_t list_numbered_records(Visit visit)
    {
        constexpr Table table = Which;
        constexpr std::size_t record_size = record_size_of<Which>;
        const TableRef& ref = header_.table(table);
        if (ref.count <= 0) {
            return 0;
        }
        seek_table(ref);
        const auto whole = static_cast<std::int32_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(ref.count), stream_.remaining() / record_size));
        if (whole < ref.count) {
            mark_cut(table);
        }
        // The records are taken in runs of the read buffer: one check of it
        // for each run rather than for each record.
        for (std::int32_t index = 0; index < whole;) {
            const std::span<const std::uint8_t> run =
                stream_.take_run<record_size>(static_cast<std::size_t>(whole - index));
            if (run.empty()) {
                mark_cut(table);
                return index;
            }
            for (const std::uint8_t* record = run.data(); record != run.data() + run.size(); record += record_size) {
                visit(ByteArray<record_size>(record, record_size), index++, whole);
            }
        }
        return whole;
    }

    // Lists a table whose records are followed inline by lists, front to
    // back, calling visit(record, lists) for each entry whose record and
    // lists lie whole in the file; the writer reads the lists through
    // `lists`. The first entry that does not lie whole is not listed at all,
    // and ends the table. Lists that run out while they are read, as when a
    // read fails, end their entry and its table too, the entry listed up to
    // its last element read whole (see InlineListReader). The decoder takes a
    // record of the table's size.
    template <Table Which, typename Record, typename Visit>
    void list_entries(Record (*decode)(ByteArray<record_size_of<Which>>), Visit visit)
    {
        constexpr Table table = Which;
        const TableRef& ref = header_.table(table);
        if (ref.count <= 0) {
            return;
        }
        seek_table(ref);
        InlineListReader lists(stream_);
        for (std::int32_t index = 0; index < ref.count; ++index) {
            const std::span<const std::uint8_t> bytes = stream_.take<record_size_of<Which>>();
            if (bytes.empty()) {
                mark_cut(table);
                return;
            }
            const Record record = decode(ByteArray<record_size_of<Which>>(bytes.data(), record_size_of<Which>));
            if (!lists_fit(inline_list(record))) {
                mark_cut(table);
                return;
            }
            visit(record, lists);
            if (lists.ran_out()) {
                mark_cut(table);
                return;
            }
        }
    }

private:
    void mark_cut(Table table) { cut_.set(static_cast<std::size_t>(table)); }

    // Seeks to a table with records; an offset that is negative or at or past
    // the end of the file leaves nothing to read.
    void seek_table(const TableRef& ref);

    // Whether the list lies whole in the file from the current position on.
    // Inline for the usual answer, which takes no reading.
    bool lists_fit(const InlineList& list)
    {
        if (list.element == InlineList::Element::name_field) {
            return static_cast<std::uint64_t>(list.count) <= stream_.remaining() / name_field_size;
        }
        // Each address piece takes at least one byte and at most a piece's
        // limit, so a long enough rest of the file answers without reading.
        return static_cast<std::uint64_t>(list.count) <= stream_.remaining() / address_piece_limit ||
               address_pieces_fit(list.count);
    }

    // Whether `count` address pieces lie whole in the file, read to find out.
    bool address_pieces_fit(std::int64_t count);

    ByteStream& stream_;
    const CompiledHeader& header_;
    TextWriter& out_;
    CutTables cut_;
};

} // namespace cfgshow
