#pragma once

// The scans that listing a file spends most of its time in: the end of the
// text of a field, the end of an address piece (with a copy of it on the
// way), and the path form of a text.
// On x86-64, Linux and Windows alike, they look at 16 or 32 bytes at a time
// with SSE2, which every x86-64 processor has; every other system takes the
// portable code, which the tests run on x86-64 as well. This is the one place
// that chooses.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): chooses code, not a constant
#define CFGSHOW_SSE2_SCANS 1
#include <emmintrin.h>
#endif

namespace cfgshow::byte_scan {

namespace portable {

// The index of the first NUL of `size` bytes, or `size` when there is none.
inline std::size_t first_nul(const std::uint8_t* bytes, std::size_t size)
{
    const void* nul = std::memchr(bytes, 0, size);
    return nul == nullptr ? size : static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - bytes);
}

// The index of the first newline or NUL of `size` bytes, or `size`.
inline std::size_t first_newline_or_nul(const std::uint8_t* bytes, std::size_t size)
{
    std::size_t at = 0;
    while (at < size && bytes[at] != '\n' && bytes[at] != 0) {
        ++at;
    }
    return at;
}

// Copies `size` bytes to `copy` up to the first newline or NUL, and returns
// its index, or `size`. Bytes after it may be copied as well, but never more
// than `size` in all.
inline std::size_t copy_to_newline_or_nul(const std::uint8_t* bytes, std::size_t size, char* copy)
{
    const std::size_t stop = first_newline_or_nul(bytes, size);
    std::memcpy(copy, bytes, stop);
    return stop;
}

// Turns every backslash of `size` bytes into a forward slash.
inline void to_slashes(char* text, std::size_t size)
{
    for (std::size_t at = 0; at < size; ++at) {
        if (text[at] == '\\') {
            text[at] = '/';
        }
    }
}

} // namespace portable

#ifdef CFGSHOW_SSE2_SCANS
namespace sse2 {

// Each scan compares 16 bytes with one instruction and tests all of them with
// one more, where the portable code takes a byte, or a call, at a time. A
// rest shorter than 16 bytes is read as the last 16 bytes of the range, so
// that no byte outside it is read; ranges shorter than that go the portable
// way. Every function is inlined whatever the compiler's budget, so that a
// scan of a field whose width is known when compiling takes no loop and no
// call.

[[gnu::always_inline]] inline __m128i load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }

[[gnu::always_inline]] inline unsigned mask_of(__m128i matches)
{
    return static_cast<unsigned>(_mm_movemask_epi8(matches));
}

// The index of the first byte of `size`, at least 16, for which `matches`
// gives a set bit, or `size`. Each block looked at is handed to `seen` with
// its index first.
template <typename Matches, typename Seen>
[[gnu::always_inline]] inline std::size_t first_match(const std::uint8_t* bytes, std::size_t size, Matches matches,
                                                      Seen seen)
{
    std::size_t at = 0;
    // Two blocks at a time, their masks joined: one test and one branch for
    // 32 bytes, which is most texts of the file.
    for (; at + 32 <= size; at += 32) {
        const __m128i low = load(bytes + at);
        const __m128i high = load(bytes + at + 16);
        seen(low, at);
        seen(high, at + 16);
        if (const unsigned mask = mask_of(matches(low)) | mask_of(matches(high)) << 16U; mask != 0) {
            return at + static_cast<std::size_t>(std::countr_zero(mask));
        }
    }
    if (at + 16 <= size) {
        const __m128i block = load(bytes + at);
        seen(block, at);
        if (const unsigned mask = mask_of(matches(block)); mask != 0) {
            return at + static_cast<std::size_t>(std::countr_zero(mask));
        }
        at += 16;
    }
    if (at == size) {
        return size;
    }
    // The bytes before `at` of the last block were looked at already.
    const __m128i last = load(bytes + size - 16);
    seen(last, size - 16);
    const unsigned mask = mask_of(matches(last)) >> (16 - (size - at));
    return mask == 0 ? size : at + static_cast<std::size_t>(std::countr_zero(mask));
}

[[gnu::always_inline]] inline __m128i newline_or_nul(__m128i block)
{
    return _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(block, _mm_setzero_si128()));
}

[[gnu::always_inline]] inline void store(char* at, __m128i block)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), block);
}

[[gnu::always_inline]] inline std::size_t first_nul(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 16) {
        return portable::first_nul(bytes, size);
    }
    return first_match(
        bytes, size, [](__m128i block) { return _mm_cmpeq_epi8(block, _mm_setzero_si128()); },
        [](__m128i, std::size_t) {});
}

// The copy is made of the blocks the scan loads anyway.
[[gnu::always_inline]] inline std::size_t copy_to_newline_or_nul(const std::uint8_t* bytes, std::size_t size,
                                                                 char* copy)
{
    if (size < 16) {
        return portable::copy_to_newline_or_nul(bytes, size, copy);
    }
    return first_match(bytes, size, newline_or_nul, [copy](__m128i block, std::size_t at) { store(copy + at, block); });
}

[[gnu::always_inline]] inline void to_slashes(char* text, std::size_t size)
{
    if (size < 16) {
        portable::to_slashes(text, size);
        return;
    }
    // A block converted twice, as the last may be, stays the same.
    const auto convert = [](char* at) {
        const __m128i block = load(at);
        const __m128i backslashes = _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'));
        const __m128i converted =
            _mm_or_si128(_mm_andnot_si128(backslashes, block), _mm_and_si128(backslashes, _mm_set1_epi8('/')));
        store(at, converted);
    };
    for (std::size_t at = 0; at + 16 <= size; at += 16) {
        convert(text + at);
    }
    if (size % 16 != 0) {
        convert(text + size - 16);
    }
}

} // namespace sse2

namespace chosen = sse2;
#else
namespace chosen = portable;
#endif

inline std::size_t first_nul(const std::uint8_t* bytes, std::size_t size) { return chosen::first_nul(bytes, size); }

inline std::size_t copy_to_newline_or_nul(const std::uint8_t* bytes, std::size_t size, char* copy)
{
    return chosen::copy_to_newline_or_nul(bytes, size, copy);
}

inline void to_slashes(char* text, std::size_t size) { chosen::to_slashes(text, size); }

} // namespace cfgshow::byte_scan
