#pragma once

// The large buffers of the reading and the writing, which need no
// initialising.

#include <cstddef>
#include <memory>

namespace cfgshow {

// A buffer of `size` elements left uninitialised, since every element is
// written before it is read (std::make_unique_for_overwrite, which libc++ 14
// lacks).
template <typename T>
std::unique_ptr<T[]> uninitialized_buffer(std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the unique_ptr owns it at once.
    return std::unique_ptr<T[]>(new T[size]);
}

} // namespace cfgshow
