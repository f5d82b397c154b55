/*
 * Places the stream at the start of a table and, where the byte count alone cannot settle it,
 * walks a list of address pieces to learn whether it lies whole.
 */
#include "listing/listing.h"

#include <array>

namespace cfgshow {

void Listing::seek_table(const TableRef& ref)
{
    // A negative offset goes to the end of the file, where nothing remains, so the table is marked
    // cut.
    stream_.seek(ref.offset < 0 ? stream_.size() : static_cast<std::uint64_t>(ref.offset));
}

bool Listing::address_pieces_fit(std::int64_t count)
{
    const std::uint64_t start = stream_.position();
    std::array<char, address_piece_limit> unused_copy{};
    bool whole = true;
    for (std::int64_t i = 0; i < count && whole; ++i) {
        const std::span<const std::uint8_t> bytes = stream_.peek(address_piece_limit);
        const AddressPiece piece = address_piece_at(bytes, unused_copy.data());
        // A piece shorter than the bytes peeked at ended within them; one that uses them all needs
        // the second check.
        whole = piece.length < bytes.size() || last_piece_lies_whole(piece, bytes, stream_);
        stream_.skip(piece.length);
    }
    // The walk was only a trial: the visitor still has to read the same pieces from the start.
    stream_.seek(start);
    return whole;
}

} // namespace cfgshow
