#include "model/EventStore.h"

#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

void EventStore::FreeBlock::operator()(StoredEvent* block) const
{
    std::free(block);
}

bool EventStore::append(const StoredEvent& event)
{
    if (count == maxEvents)
        return false;
    if (slotOf(count) == 0) {
        if (!budget.allows(blockBytes, static_cast<qint64>(blocks.size() * blockBytes)))
            return false;
        void* memory = std::aligned_alloc(blockBytes, blockBytes);
        if (!memory)
            return false;
#ifdef MADV_HUGEPAGE
        madvise(memory, blockBytes, MADV_HUGEPAGE);
#endif
        try {
            blocks.emplace_back(static_cast<StoredEvent*>(memory));
        } catch (const std::bad_alloc&) {
            std::free(memory);
            return false;
        }
    }
    blocks.back()[slotOf(count)] = event;
    ++count;
    return true;
}
