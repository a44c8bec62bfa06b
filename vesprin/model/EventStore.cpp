/*
 * Appends events to blocks that are allocated one at a time, so stored records stay where they
 * are.
 */
#include "model/EventStore.h"

#include <new>

bool EventStore::append(const StoredEvent& event)
{
    if (count == maxEvents)
        return false;
    // Slot 0 means that no block exists yet or the last one is full. A failure below leaves count
    // unchanged.
    if (slotOf(count) == 0) {
        if (!budget.allows(LargeBlocks::blockBytes, static_cast<qint64>(blocks.size() * LargeBlocks::blockBytes)))
            return false;
        // A whole block, though the events leave its last bytes unused.
        LargeBlocks::Array<StoredEvent> block(static_cast<StoredEvent*>(LargeBlocks::allocate(LargeBlocks::blockBytes)));
        if (!block)
            return false;
        try {
            blocks.push_back(std::move(block));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    blocks.back()[slotOf(count)] = event;
    ++count;
    return true;
}
