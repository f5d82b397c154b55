// The scans of byte_scan.h, each way they are built on this machine (where
// there are vector scans, SSE2 or WebAssembly's SIMD, both they and the
// portable code), against a byte-at-a-time
// reference. Every range is a vector of its own size, so that a read outside
// it is an error under AddressSanitizer.

#include "format/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cfgshow::test {
namespace {

struct Scans {
    const char* name;
    std::size_t (*first_nul)(const std::uint8_t*, std::size_t);
    std::size_t (*copy_to_newline_or_nul)(const std::uint8_t*, std::size_t, char*);
    void (*to_slashes)(char*, std::size_t);
};

const std::vector<Scans>& every_way()
{
    static const std::vector<Scans> ways{
        {"portable", byte_scan::portable::first_nul, byte_scan::portable::copy_to_newline_or_nul,
         byte_scan::portable::to_slashes},
#ifdef CFGSHOW_VECTOR_SCANS
        {byte_scan::vector::instructions, byte_scan::vector::first_nul, byte_scan::vector::copy_to_newline_or_nul,
         byte_scan::vector::to_slashes},
#endif
    };
    return ways;
}

// Ranges of 1 to 80 bytes of text with bytes from 0x80 up among it, with one
// or two `marks` placed at every position.
std::vector<std::vector<std::uint8_t>> ranges_with(const std::vector<std::uint8_t>& marks)
{
    std::vector<std::vector<std::uint8_t>> ranges;
    for (std::size_t size = 1; size <= 80; ++size) {
        std::vector<std::uint8_t> plain(size);
        for (std::size_t i = 0; i < size; ++i) {
            plain[i] = static_cast<std::uint8_t>(i % 5 == 4 ? 0x80 + i : 'a' + i % 26);
        }
        ranges.push_back(plain);
        for (std::size_t at = 0; at < size; ++at) {
            for (const std::uint8_t mark : marks) {
                std::vector<std::uint8_t> marked = plain;
                marked[at] = mark;
                ranges.push_back(marked);
                // A second mark further on must not be taken for the first.
                if (at + 17 < size) {
                    marked[at + 17] = marks.front();
                    ranges.push_back(marked);
                }
            }
        }
    }
    return ranges;
}

std::size_t reference_first_of(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& stops)
{
    const auto found = std::find_first_of(bytes.begin(), bytes.end(), stops.begin(), stops.end());
    return static_cast<std::size_t>(found - bytes.begin());
}

TEST(ByteScan, FirstNulIsFoundEveryWay)
{
    for (const Scans& way : every_way()) {
        for (const auto& bytes : ranges_with({0, 0xFF})) {
            EXPECT_EQ(way.first_nul(bytes.data(), bytes.size()), reference_first_of(bytes, {0}))
                << way.name << ", " << bytes.size() << " bytes";
        }
    }
}

TEST(ByteScan, CopyHoldsTheBytesBeforeTheStopAndEndsWithTheRangeEveryWay)
{
    for (const Scans& way : every_way()) {
        for (const auto& bytes : ranges_with({'\n', 0, '\r', 0x8A})) {
            // Room past the range, which must stay as it was.
            std::string copy(bytes.size() + 16, '#');
            const std::size_t stop = way.copy_to_newline_or_nul(bytes.data(), bytes.size(), copy.data());
            EXPECT_EQ(stop, reference_first_of(bytes, {'\n', 0})) << way.name << ", " << bytes.size() << " bytes";
            EXPECT_EQ(copy.substr(0, stop),
                      std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(stop)))
                << way.name << ", " << bytes.size() << " bytes";
            EXPECT_EQ(copy.substr(bytes.size()), std::string(16, '#')) << way.name << ", " << bytes.size() << " bytes";
        }
    }
}

TEST(ByteScan, PathFormTurnsEveryBackslashAndNothingElseEveryWay)
{
    for (const Scans& way : every_way()) {
        for (const auto& bytes : ranges_with({'\\', '/', 0xDC})) {
            std::string text(bytes.begin(), bytes.end());
            std::string expected = text;
            std::replace(expected.begin(), expected.end(), '\\', '/');
            way.to_slashes(text.data(), text.size());
            EXPECT_EQ(text, expected) << way.name << ", " << text.size() << " bytes";
        }
    }
}

} // namespace
} // namespace cfgshow::test
