/*
 * Hands node memory to and from the pool, deletes nodes by their real kind, and follows parent and
 * child links to sum shifts and find edge tokens.
 */
#include "editor/ParseNode.h"

#include "editor/ParseNodePool.h"

void *ParseNode::operator new(std::size_t size)
{
    return ParseNodePool::allocate(size);
}

void ParseNode::operator delete(void *node, std::size_t size)
{
    ParseNodePool::release(node, size);
}

void ParseNode::destroy(ParseNode *node)
{
    // The cast picks the size that operator delete passes to the pool, so the flags must tell the
    // true kind.
    if (node->terminal)
        delete static_cast<ParseTerminal *>(node);
    else if (node->region)
        delete static_cast<ParseRecoveredRegion *>(node);
    else
        delete static_cast<ParseNoneTerminal *>(node);
}

int ParseNode::ancestorShift() const
{
    int sum = 0;
    // The node's own shift is left out: under parents pending 3 and 5 this gives 8.
    for (const ParseNoneTerminal *a = parent; a; a = a->parent)
        sum += a->pending;
    return sum;
}

ParseTerminal *ParseNode::firstTerminal()
{
    int base = 0;
    return firstTerminal(&base);
}

ParseTerminal *ParseNode::firstTerminal(int *base)
{
    ParseNode *node = this;
    while (!node->terminal) {
        *base += node->pendingShift();
        // Every rule node met here must still have a child.
        node = static_cast<ParseNoneTerminal *>(node)->firstChild;
    }
    return static_cast<ParseTerminal *>(node);
}

ParseTerminal *ParseNode::lastTerminal()
{
    ParseNode *node = this;
    while (!node->terminal)
        node = static_cast<ParseNoneTerminal *>(node)->lastChild();
    return static_cast<ParseTerminal *>(node);
}

#ifndef KORVEL_PLAIN_NODE_ALLOCATION
// Three links, two ints and a flag word make 24 bytes; a rule node adds three 4-byte fields.
static_assert(sizeof(ParseTerminal) <= 24 && sizeof(ParseNoneTerminal) <= 36,
              "parse nodes grew: they are the bulk of a parsed file's memory");
#endif
