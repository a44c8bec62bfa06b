#include "editor/ParseNodePool.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>

#ifndef KORVEL_PLAIN_NODE_ALLOCATION

namespace {

constexpr std::size_t blockBytes = std::size_t(2) << 20;
constexpr std::size_t granule = ParseNodePool::granule;
constexpr std::size_t sizeClasses = 64;  // nodes of up to 252 bytes

// A freed node holds the index of the next one of its size.
struct FreeNode
{
    std::uint32_t next;
};

}  // namespace

// The address range that holds every block: as large as 32-bit indices
// reach, reserved at the first node without taking memory (a smaller one
// where the system refuses that much). Blocks are carved from it in turn;
// those of a thread that ended are handed out again first.
class ParseNodeRange
{
public:
    static ParseNodeRange &instance()
    {
        static ParseNodeRange range;
        return range;
    }

    char *takeBlock()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!returned.empty()) {
            char *block = returned.back();
            returned.pop_back();
            return block;
        }
        if (std::size_t(end - cursor) < blockBytes)
            throw std::bad_alloc();
        char *block = cursor;
        cursor += blockBytes;
        return block;
    }

    void giveBack(const std::vector<char *> &blocks)
    {
        std::lock_guard<std::mutex> lock(mutex);
        returned.insert(returned.end(), blocks.begin(), blocks.end());
    }

private:
    std::mutex mutex;
    char *cursor = nullptr;
    char *end = nullptr;
    std::vector<char *> returned;

    ParseNodeRange()
    {
        for (std::size_t bytes = (std::size_t(1) << 32) * granule; bytes >= 16 * blockBytes; bytes /= 2) {
            void *reserved = mmap(nullptr, bytes + blockBytes, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (reserved == MAP_FAILED)
                continue;
            auto *start = static_cast<char *>(reserved);
            ParseNodePool::rangeStart = start;
            // Blocks start on 2 MB, so that each can be one huge page; the
            // first granule stays unused, as index 0 stands for no node.
            cursor = start + (blockBytes - std::uintptr_t(start) % blockBytes) % blockBytes;
            if (cursor == start)
                cursor += blockBytes;
            end = start + bytes;
#ifdef MADV_HUGEPAGE
            madvise(cursor, std::size_t(end - cursor), MADV_HUGEPAGE);
#endif
            return;
        }
        throw std::bad_alloc();
    }
};

namespace {

class Pool
{
public:
    ~Pool() { ParseNodeRange::instance().giveBack(blocks); }

    void *allocate(std::size_t size)
    {
        const std::size_t index = (size + granule - 1) / granule;
        if (index >= sizeClasses)
            throw std::bad_alloc();
        if (std::uint32_t free = freeLists[index]) {
            void *node = ParseNodePool::at(free);
            freeLists[index] = static_cast<FreeNode *>(node)->next;
            return node;
        }
        const std::size_t bytes = index * granule;
        if (std::size_t(blockEnd - cursor) < bytes)
            newBlock();
        void *memory = cursor;
        cursor += bytes;
        return memory;
    }

    void release(void *memory, std::size_t size)
    {
        const std::size_t index = (size + granule - 1) / granule;
        static_cast<FreeNode *>(memory)->next = freeLists[index];
        freeLists[index] = ParseNodePool::indexOf(memory);
    }

private:
    std::uint32_t freeLists[sizeClasses] = {};
    char *cursor = nullptr;
    char *blockEnd = nullptr;
    std::vector<char *> blocks;

    void newBlock()
    {
        char *block = ParseNodeRange::instance().takeBlock();
        blocks.push_back(block);
        cursor = block;
        blockEnd = block + blockBytes;
    }
};

Pool &threadPool()
{
    thread_local Pool pool;
    return pool;
}

}  // namespace

#endif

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
