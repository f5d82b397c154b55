#pragma once

// The scans that listing a file spends most of its time in: the end of the
// text of a field, the end of an address piece (with a copy of it on the
// way), and the path form of a text.
// Where the processor has 128-bit vectors that the compiler is told of, they
// look at 16 or 32 bytes at a time: SSE2 on x86-64 (which every x86-64
// processor has), Linux and Windows alike, and WebAssembly's SIMD where the
// module is built with it. Every other system takes the portable code, which
// the tests run beside the vector code in every build. This is the one place
// that chooses.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): chooses code, not a constant
#define CFGSHOW_VECTOR_SCANS 1
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): chooses code, not a constant
#define CFGSHOW_VECTOR_SCANS 1
#include <wasm_simd128.h>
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

#ifdef CFGSHOW_VECTOR_SCANS
namespace vector {

// The few operations on 16 bytes that the scans below are made of, in each
// instruction set.
#ifdef __SSE2__
inline constexpr const char* instructions = "sse2";
using Block = __m128i;
[[gnu::always_inline]] inline Block load(const void* at) { return _mm_loadu_si128(static_cast<const Block*>(at)); }
[[gnu::always_inline]] inline void store(char* at, Block block)
{
    _mm_storeu_si128(reinterpret_cast<Block*>(at), block);
}
// All ones in each byte equal to `byte`, zeros elsewhere.
[[gnu::always_inline]] inline Block equal(Block block, char byte) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(byte)); }
[[gnu::always_inline]] inline Block either(Block one, Block other) { return _mm_or_si128(one, other); }
// `byte` where `where` has its ones, the byte of `block` elsewhere.
[[gnu::always_inline]] inline Block replaced(Block block, Block where, char byte)
{
    return _mm_or_si128(_mm_andnot_si128(where, block), _mm_and_si128(where, _mm_set1_epi8(byte)));
}
// One bit for each byte, the first byte's lowest: set where the byte's top bit is.
[[gnu::always_inline]] inline unsigned mask_of(Block matches)
{
    return static_cast<unsigned>(_mm_movemask_epi8(matches));
}
#else
inline constexpr const char* instructions = "simd128";
using Block = v128_t;
[[gnu::always_inline]] inline Block load(const void* at) { return wasm_v128_load(at); }
[[gnu::always_inline]] inline void store(char* at, Block block) { wasm_v128_store(at, block); }
[[gnu::always_inline]] inline Block equal(Block block, char byte)
{
    return wasm_i8x16_eq(block, wasm_i8x16_splat(static_cast<std::int8_t>(byte)));
}
[[gnu::always_inline]] inline Block either(Block one, Block other) { return wasm_v128_or(one, other); }
[[gnu::always_inline]] inline Block replaced(Block block, Block where, char byte)
{
    return wasm_v128_bitselect(wasm_i8x16_splat(static_cast<std::int8_t>(byte)), block, where);
}
[[gnu::always_inline]] inline unsigned mask_of(Block matches) { return wasm_i8x16_bitmask(matches); }
#endif

// Each scan compares 16 bytes with one instruction and tests all of them with
// one more, where the portable code takes a byte, or a call, at a time. A
// rest shorter than 16 bytes is read as the last 16 bytes of the range, so
// that no byte outside it is read; ranges shorter than that go the portable
// way. Every function is inlined whatever the compiler's budget, so that a
// scan of a field whose width is known when compiling takes no loop and no
// call.

// The index of the first byte of `size`, at least 16, for which `matches`
// gives a set bit, or `size`. Each block looked at is handed to `seen` with
// its index first.
template <typename Matches, typename Seen>
[[gnu::always_inline]] inline std::size_t first_match(const std::uint8_t* bytes, std::size_t size, Matches matches,
                                                      Seen seen)
{
    std::size_t at = 0;
    // Two blocks at a time, their masks joined: one test and one branch for
    // 32 bytes, which is most texts of the file; told likely, so that the
    // usual end of a scan falls through rather than jumps out and back.
    for (; at + 32 <= size; at += 32) {
        const Block low = load(bytes + at);
        const Block high = load(bytes + at + 16);
        seen(low, at);
        seen(high, at + 16);
        if (const unsigned mask = mask_of(matches(low)) | mask_of(matches(high)) << 16U; mask != 0) [[likely]] {
            return at + static_cast<std::size_t>(std::countr_zero(mask));
        }
    }
    if (at + 16 <= size) {
        const Block block = load(bytes + at);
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
    const Block last = load(bytes + size - 16);
    seen(last, size - 16);
    const unsigned mask = mask_of(matches(last)) >> (16 - (size - at));
    return mask == 0 ? size : at + static_cast<std::size_t>(std::countr_zero(mask));
}

[[gnu::always_inline]] inline Block newline_or_nul(Block block) { return either(equal(block, '\n'), equal(block, 0)); }

[[gnu::always_inline]] inline std::size_t first_nul(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 16) {
        return portable::first_nul(bytes, size);
    }
    return first_match(
        bytes, size, [](Block block) { return equal(block, 0); }, [](Block, std::size_t) {});
}

// The copy is made of the blocks the scan loads anyway.
[[gnu::always_inline]] inline std::size_t copy_to_newline_or_nul(const std::uint8_t* bytes, std::size_t size,
                                                                 char* copy)
{
    if (size < 16) {
        return portable::copy_to_newline_or_nul(bytes, size, copy);
    }
    return first_match(bytes, size, newline_or_nul, [copy](Block block, std::size_t at) { store(copy + at, block); });
}

[[gnu::always_inline]] inline void to_slashes(char* text, std::size_t size)
{
    if (size < 16) {
        portable::to_slashes(text, size);
        return;
    }
    // A block converted twice, as the last may be, stays the same.
    const auto convert = [](char* at) {
        const Block block = load(at);
        store(at, replaced(block, equal(block, '\\'), '/'));
    };
    for (std::size_t at = 0; at + 16 <= size; at += 16) {
        convert(text + at);
    }
    if (size % 16 != 0) {
        convert(text + size - 16);
    }
}

} // namespace vector

namespace chosen = vector;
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
