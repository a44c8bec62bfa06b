#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

// Memory for the large arrays of a trace, aligned to blocks of 2 MiB that the kernel may
// back with huge pages: one page fault per block instead of one per 4 KiB page, and
// fewer misses of the processor's address cache when the arrays are walked.
namespace LargeBlocks {

constexpr size_t blockBytes = size_t(2) << 20;

// `bytes` left uninitialised, from 2 MiB on aligned to a block; null when the memory
// is not there.
void* allocate(size_t bytes);
void release(void* memory);

template <typename T>
struct Release {
    void operator()(T* memory) const { release(memory); }
};

template <typename T>
using Array = std::unique_ptr<T[], Release<T>>;

// An uninitialised array of `count` plain values; null when the memory is not there.
template <typename T>
Array<T> allocateArray(size_t count)
{
    static_assert(std::is_trivially_copyable<T>::value, "only plain values live in large blocks");
    if (count > size_t(-1) / sizeof(T))
        return Array<T>();
    return Array<T>(static_cast<T*>(allocate(count * sizeof(T))));
}

} // namespace LargeBlocks
