#pragma once

// The address pieces that follow a Forward record inline. Listing a file
// looks at every piece, so the scan is inline here, for the files that list
// them.

#include "format/byte_scan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace cfgshow {

// An address line after a Forward record is read in pieces of at most this
// many bytes, each up to and including a newline; each piece is one address.
inline constexpr std::size_t address_piece_limit = 255;

// One Forward address piece as it lies in the file: the bytes up to and
// including the first newline, at most address_piece_limit of them. Its text
// is those bytes without the newline, ended at the first NUL.
struct AddressPiece {
    std::string_view text;
    std::size_t length = 0; // of the piece in the file, its newline included
};

// The piece at the start of `bytes`, which hold at most address_piece_limit
// bytes: all that are left of the file when fewer. Its length is 0 only
// when `bytes` are empty. The bytes it looks at are copied to `copy` on the
// way, at most bytes.size() of them, and its text is the start of that copy:
// a listing finds and copies the text in one pass.
inline AddressPiece address_piece_at(std::span<const std::uint8_t> bytes, char* copy)
{
    // One scan finds where the text stops; only a NUL before the newline takes
    // a second, for the newline.
    const std::size_t stop = byte_scan::copy_to_newline_or_nul(bytes.data(), bytes.size(), copy);
    if (stop == bytes.size()) {
        return {.text = {copy, stop}, .length = stop};
    }
    if (bytes[stop] == '\n') {
        return {.text = {copy, stop}, .length = stop + 1};
    }
    const void* newline = std::memchr(bytes.data() + stop, '\n', bytes.size() - stop);
    const std::size_t length =
        newline == nullptr ? bytes.size()
                           : static_cast<std::size_t>(static_cast<const std::uint8_t*>(newline) - bytes.data()) + 1;
    return {.text = {copy, stop}, .length = length};
}

} // namespace cfgshow
