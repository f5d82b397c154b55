#pragma once

// The reading of an entry's inline lists, which the sections of a listing
// share: Listing (listing.h) hands a reader to the writer of each entry.

#include "format/address_piece.h"
#include "format/byte_stream.h"
#include "format/records.h"
#include "listing/text_helpers.h"
#include "output/text_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cfgshow {

static_assert(address_piece_limit <= ByteStream::largest_take);

// Whether `piece`, found in the bytes that stream.peek(address_piece_limit)
// gave and taking all of them, was read whole: ended by its newline, as long
// as a piece can be, or ended by the end of the file as its size was
// measured. Bytes that stop short of all three were cut by a read that failed
// or by a file that shrank, and the rest of the piece was never seen. A piece
// that takes fewer bytes than it was given ended at its newline.
inline bool last_piece_lies_whole(const AddressPiece& piece, std::span<const std::uint8_t> bytes,
                                  const ByteStream& stream)
{
    return piece.length != 0 && (bytes[piece.length - 1] == '\n' || piece.length == address_piece_limit ||
                                 stream.remaining() == piece.length);
}

// The inline lists of the entry being listed, read element by element in
// file order. Their lengths were checked against the size of the file before
// the entry was written, so an element is missing only when the file shrank,
// or a read failed, after its size was measured. The list then ends after its
// last element read whole, and so do its entry and its table: the writer of
// the entry ends the statement there, with its line.
class InlineListReader {
public:
    explicit InlineListReader(ByteStream& stream) : stream_(stream) {}

    // Calls visit(cursor, name) for each of `count` name fields; false
    // when one was missing, and the writer of the entry then ends its
    // statement and writes no other list. So that the statement can end after
    // any name, a name's visit writes what goes between it and the name
    // before, never what follows it. The cursor that a name is given writes
    // to `out` and has room for `room` bytes, at most
    // TextWriter::largest_reservation. Names are taken in runs of the read
    // buffer, of at most TextWriter::most_parts() names, and the room is made
    // once for a run, so that a name costs no check of either buffer. A name
    // that writes more than `room` stops the program, naming the place of the
    // call.
    template <typename Visit>
    bool each_name(std::int64_t count, TextWriter& out, std::size_t room, Visit visit,
                   CodePlace called_at = CodePlace::current())
    {
        const std::size_t most = out.most_parts();
        for (std::int64_t index = 0; index < count;) {
            const auto left = static_cast<std::uint64_t>(count - index);
            const auto run =
                stream_.take_run<name_field_size>(static_cast<std::size_t>(std::min<std::uint64_t>(most, left)));
            if (run.empty()) {
                ran_out_ = true;
                return false;
            }
            const std::size_t names = run.size() / name_field_size;
            OutputCursor cursor = out.reserve_parts(names, room, called_at);
            for (const std::uint8_t* name = run.data(); name != run.data() + run.size(); name += name_field_size) {
                OutputCursor part = cursor.part(room);
                visit(part, ByteArray<name_field_size>(name, name_field_size));
                cursor.keep(part);
            }
            out.commit(cursor);
            index += static_cast<std::int64_t>(names);
        }
        return true;
    }

    // Writes the text of each of `count` address pieces between `opening` and
    // `closing`; false as above, and then nothing of the missing piece is
    // written. The text is found and copied in one pass. Pieces are taken in
    // runs of the read buffer, as names are: as many as surely lie whole in
    // the bytes it holds, at most TextWriter::most_parts(), each written
    // through a part of one room, so that a piece costs no check of either
    // buffer. A piece given a piece's limit of bytes always lies whole.
    bool each_address(std::int64_t count, TextWriter& out, std::string_view opening, std::string_view closing,
                      CodePlace called_at = CodePlace::current())
    {
        const std::size_t room = room_of(opening, Room{address_piece_limit}, closing);
        const std::size_t most = out.most_parts();
        for (std::int64_t index = 0; index < count;) {
            const std::span<const std::uint8_t> ahead = stream_.buffered();
            const auto left = static_cast<std::uint64_t>(count - index);
            const auto run = static_cast<std::size_t>(
                std::min<std::uint64_t>(std::min(most, ahead.size() / address_piece_limit), left));
            if (run == 0) {
                // Near the end of the buffer or of the file.
                if (!one_address(out, opening, closing, room)) {
                    return false;
                }
                ++index;
                continue;
            }
            OutputCursor cursor = out.reserve_parts(run, room, called_at);
            const std::uint8_t* start = ahead.data();
            for (std::size_t taken = 0; taken < run; ++taken) {
                OutputCursor part = cursor.part(room);
                part.put(opening);
                const AddressPiece piece = address_piece_at(std::span<const std::uint8_t>(start, address_piece_limit),
                                                            part.room(address_piece_limit));
                start += piece.length;
                part.skip(piece.text.size());
                part.put(closing);
                cursor.keep(part);
            }
            stream_.skip(static_cast<std::size_t>(start - ahead.data()));
            out.commit(cursor);
            index += static_cast<std::int64_t>(run);
        }
        return true;
    }

    [[nodiscard]] bool ran_out() const { return ran_out_; }

private:
    // One piece read through peek(), which reads more where the buffer holds
    // too few bytes, and which may find the piece cut.
    bool one_address(TextWriter& out, std::string_view opening, std::string_view closing, std::size_t room)
    {
        const std::span<const std::uint8_t> bytes = stream_.peek(address_piece_limit);
        OutputCursor cursor = out.reserve(room);
        cursor.put(opening);
        const AddressPiece piece = address_piece_at(bytes, cursor.room(bytes.size()));
        if (piece.length == bytes.size() && !last_piece_lies_whole(piece, bytes, stream_)) {
            out.drop(cursor);
            ran_out_ = true;
            return false;
        }
        stream_.skip(piece.length);
        cursor.skip(piece.text.size());
        cursor.put(closing);
        out.commit(cursor);
        return true;
    }

    ByteStream& stream_;
    bool ran_out_ = false;
};

} // namespace cfgshow
