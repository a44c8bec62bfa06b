#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_PLAIN_NODE_ALLOCATION 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEL_PLAIN_NODE_ALLOCATION 1
#endif
#endif

// Hands out the memory of parse nodes from blocks of 2 MB (backed by huge
// pages where the system offers them) and keeps freed nodes for re-use, one
// free list per size; the blocks of a thread that ends are kept for the
// others. All blocks lie in one reserved address range, so that a node is
// known by a 32-bit index into it. Each thread has its own free lists; a node
// must be freed on the thread that made it. Under the address sanitizer every
// node is a plain allocation, so that the sanitizer still sees each one.
class ParseNodePool
{
public:
    static void *allocate(std::size_t size);
    static void release(void *memory, std::size_t size);

#ifndef KORVEL_PLAIN_NODE_ALLOCATION
    // Nodes start on multiples of this many bytes.
    static constexpr std::size_t granule = 4;

    // The index of a node's memory (0 for none) and back.
    static std::uint32_t indexOf(const void *node)
    {
        return node ? std::uint32_t(std::size_t(static_cast<const char *>(node) - rangeStart) / granule) : 0;
    }
    static void *at(std::uint32_t index) { return index ? rangeStart + std::size_t(index) * granule : nullptr; }

private:
    friend class ParseNodeRange;
    // The start of the reserved range, set before the first node is made.
    static inline char *rangeStart = nullptr;
#endif
};

// A link from one parse node to another (or none), used like a pointer. It
// holds the node's index in the pool, half the size of a pointer: a parsed
// file has millions of nodes with four links each.
template <typename Node>
class ParseNodeLink
{
public:
    ParseNodeLink() = default;
    ParseNodeLink(Node *node) { *this = node; }
    ParseNodeLink(const ParseNodeLink &) = default;
    ParseNodeLink &operator=(const ParseNodeLink &) = default;

#ifdef KORVEL_PLAIN_NODE_ALLOCATION
    ParseNodeLink &operator=(Node *node)
    {
        pointer = node;
        return *this;
    }
    Node *get() const { return pointer; }

private:
    Node *pointer = nullptr;
#else
    ParseNodeLink &operator=(Node *node)
    {
        index = ParseNodePool::indexOf(node);
        return *this;
    }
    Node *get() const { return static_cast<Node *>(ParseNodePool::at(index)); }

private:
    std::uint32_t index = 0;
#endif

public:
    operator Node *() const { return get(); }
    Node *operator->() const { return get(); }
};
