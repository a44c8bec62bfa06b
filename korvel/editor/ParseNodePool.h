#pragma once

#include <cstddef>

// Hands out the memory of parse nodes from blocks of 2 MB (backed by huge
// pages where the system offers them) and keeps freed nodes for re-use, one
// free list per size. Each thread has its own pool; a node must be freed on
// the thread that made it. Under the address sanitizer every node is a plain
// allocation, so that the sanitizer still sees each one.
class ParseNodePool
{
public:
    static void *allocate(std::size_t size);
    static void release(void *memory, std::size_t size);
};
