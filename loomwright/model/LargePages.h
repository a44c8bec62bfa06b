#pragma once

#include <cstddef>

// Memory for large tables that are filled once, from the system directly: a block
// of 2 MB or more is asked for with huge pages where the system has them (Linux),
// so that filling it costs one page fault per 2 MB instead of one per 4 KB, which
// on a virtual machine costs about as much as reading the headers whose names fill
// it. Smaller blocks come from the heap, so that a small table takes no huge page.
namespace largePages {

void* allocate(std::size_t bytes);
// `bytes` as given to `allocate`.
void release(void* block, std::size_t bytes);

// An allocator of the standard containers that takes its memory from here.
template <class T>
struct Allocator
{
    using value_type = T;

    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&)
    {
    }

    T* allocate(std::size_t count) { return static_cast<T*>(largePages::allocate(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) { release(block, count * sizeof(T)); }

    bool operator==(const Allocator&) const { return true; }
    bool operator!=(const Allocator&) const { return false; }
};

} // namespace largePages
