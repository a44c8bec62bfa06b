#include "EventStore.h"

#include <new>

bool EventStore::append(const StoredEvent& event)
{
    if (count == maxEvents)
        return false;
    if (slotOf(count) == 0) {
        StoredEvent* block = new (std::nothrow) StoredEvent[blockSize];
        if (!block)
            return false;
        try {
            blocks.emplace_back(block);
        } catch (const std::bad_alloc&) {
            delete[] block;
            return false;
        }
    }
    blocks.back()[slotOf(count)] = event;
    ++count;
    return true;
}
