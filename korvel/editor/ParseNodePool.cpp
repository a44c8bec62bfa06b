#include "editor/ParseNodePool.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_PLAIN_NODE_ALLOCATION 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEL_PLAIN_NODE_ALLOCATION 1
#endif
#endif

namespace {

constexpr std::size_t granule = 8;
constexpr std::size_t sizeClasses = 32;  // nodes of up to 248 bytes
constexpr std::size_t blockBytes = std::size_t(2) << 20;
constexpr std::uintptr_t cacheLine = 64;

struct FreeNode
{
    FreeNode *next;
};

class Pool
{
public:
    ~Pool()
    {
        for (void *block : blocks)
            std::free(block);
    }

    void *allocate(std::size_t size)
    {
        const std::size_t index = (size + granule - 1) / granule;
        if (index >= sizeClasses)
            return ::operator new(size);
        if (FreeNode *node = freeLists[index]) {
            freeLists[index] = node->next;
            return node;
        }
        const std::size_t bytes = index * granule;
        // Nodes of a whole cache line start on one, so each costs one miss.
        if (bytes % cacheLine == 0)
            cursor += (cacheLine - std::uintptr_t(cursor) % cacheLine) % cacheLine;
        if (cursor > blockEnd || std::size_t(blockEnd - cursor) < bytes)
            newBlock();
        void *memory = cursor;
        cursor += bytes;
        return memory;
    }

    void release(void *memory, std::size_t size)
    {
        const std::size_t index = (size + granule - 1) / granule;
        if (index >= sizeClasses) {
            ::operator delete(memory);
            return;
        }
        auto *node = static_cast<FreeNode *>(memory);
        node->next = freeLists[index];
        freeLists[index] = node;
    }

private:
    FreeNode *freeLists[sizeClasses] = {};
    char *cursor = nullptr;
    char *blockEnd = nullptr;
    std::vector<void *> blocks;

    void newBlock()
    {
        void *block = std::aligned_alloc(blockBytes, blockBytes);
        if (!block)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(block, blockBytes, MADV_HUGEPAGE);
#endif
        blocks.push_back(block);
        cursor = static_cast<char *>(block);
        blockEnd = cursor + blockBytes;
    }
};

#ifndef KORVEL_PLAIN_NODE_ALLOCATION
Pool &threadPool()
{
    thread_local Pool pool;
    return pool;
}
#endif

}  // namespace

void *ParseNodePool::allocate(std::size_t size)
{
#ifdef KORVEL_PLAIN_NODE_ALLOCATION
    return ::operator new(size);
#else
    return threadPool().allocate(size);
#endif
}

void ParseNodePool::release(void *memory, std::size_t size)
{
#ifdef KORVEL_PLAIN_NODE_ALLOCATION
    (void)size;
    ::operator delete(memory);
#else
    threadPool().release(memory, size);
#endif
}
