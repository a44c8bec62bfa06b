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

int ParseNode::ancestorShift() const
{
    int sum = 0;
    for (const ParseNoneTerminal *a = parent; a; a = a->parent)
        sum += a->pending;
    return sum;
}

int ParseTerminal::shift(int delta)
{
    start += delta;
    end += delta;
    return delta;
}

int ParseNoneTerminal::shift(int delta)
{
    pending += delta;
    return delta;
}

ParseTerminal *ParseNoneTerminal::firstTerminal()
{
    ParseNode *node = firstChild;
    while (!node->isTerminal())
        node = static_cast<ParseNoneTerminal *>(node)->firstChild;
    return static_cast<ParseTerminal *>(node);
}

ParseTerminal *ParseNoneTerminal::lastTerminal()
{
    ParseNode *node = lastChild();
    while (!node->isTerminal())
        node = static_cast<ParseNoneTerminal *>(node)->lastChild();
    return static_cast<ParseTerminal *>(node);
}

static_assert(sizeof(ParseTerminal) <= 56 && sizeof(ParseNoneTerminal) <= 64,
              "parse nodes grew: they are the bulk of a parsed file's memory");
