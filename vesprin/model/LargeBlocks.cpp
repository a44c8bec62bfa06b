#include "model/LargeBlocks.h"

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace LargeBlocks {

void* allocate(size_t bytes)
{
    if (bytes < blockBytes)
        return std::malloc(bytes > 0 ? bytes : 1);
    void* memory = nullptr;
    if (posix_memalign(&memory, blockBytes, bytes) != 0)
        return nullptr;
#ifdef MADV_HUGEPAGE
    // The whole blocks only: a partly used last block stays in small pages, so that
    // no memory is taken that the array does not use.
    madvise(memory, bytes / blockBytes * blockBytes, MADV_HUGEPAGE);
#endif
    return memory;
}

void release(void* memory)
{
    std::free(memory);
}

} // namespace LargeBlocks
