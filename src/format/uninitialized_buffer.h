#pragma once

// The large buffers of the reading and the writing, which need no
// initialising, and the other memory that the program has.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace cfgshow {

// Frees memory had with std::malloc.
struct FreeMemory {
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): see buffer_or_null
    void operator()(void* memory) const { std::free(memory); }
};

// A buffer of elements that need no construction, had with std::malloc.
template <typename T>
using Buffer = std::unique_ptr<T[], FreeMemory>;

// A buffer of `size` elements left uninitialised, since every element is
// written before it is read, or null where the memory cannot be had. The
// program gets its memory so and says by value that it ran out. It never
// asks new, not even new (std::nothrow), which in libstdc++ throws
// std::bad_alloc inside and catches it: the exception needs memory of its
// own, and where none is left and the library's reserve for it could not be
// had at the start either, as under a low cap on memory, throwing it ends
// the program with std::terminate.
template <typename T>
Buffer<T> buffer_or_null(std::size_t size)
{
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): the Buffer owns it at once
    return Buffer<T>(static_cast<T*>(std::malloc(size * sizeof(T))));
}

// As buffer_or_null, but where the memory cannot be had it throws
// std::bad_alloc, as new does: for buffers outside the program's own path.
template <typename T>
Buffer<T> uninitialized_buffer(std::size_t size)
{
    Buffer<T> buffer = buffer_or_null<T>(size);
    if (!buffer) {
        throw std::bad_alloc();
    }
    return buffer;
}

} // namespace cfgshow
