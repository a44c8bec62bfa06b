/*
 * Gives out zeroed blocks and takes them back. The byte count alone picks heap or mapping, both
 * times, so a release must be told the same count as the allocation.
 */
#include "model/LargePages.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace largePages {
namespace {

const std::size_t hugePageBytes = 2 * 1024 * 1024;

std::size_t mappedBytes(std::size_t bytes)
{
    // Rounds up to whole huge pages: 2097153 bytes become 4194304, while 2097152 stay as they are.
    return (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
}

} // namespace

void* allocateZeroed(std::size_t bytes)
{
    if (bytes < hugePageBytes) {
        // One byte stands in for none, since calloc may answer null for a size of zero, which
        // would pass for a failure here.
        void* const block = std::calloc(bytes == 0 ? 1 : bytes, 1);
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    void* const block = ::mmap(nullptr, mappedBytes(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the block works as well.
    ::madvise(block, mappedBytes(bytes), MADV_HUGEPAGE);
#endif
    return block;
}

void release(void* block, std::size_t bytes)
{
    if (bytes < hugePageBytes)
        std::free(block);
    else
        ::munmap(block, mappedBytes(bytes));
}

} // namespace largePages
