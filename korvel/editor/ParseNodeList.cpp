#include "ParseNodeList.h"

ParseCursor &ParseCursor::advance()
{
    do
        node = node->next;
    while (node && list->isIgnored(node->kind));
    return *this;
}

ParseCursor &ParseCursor::retreat()
{
    do
        node = node->previous;
    while (node && list->isIgnored(node->kind));
    return *this;
}

ParseCursor &ParseCursor::advance(int n)
{
    for (int i = 0; i < n && node; ++i)
        advance();
    return *this;
}

ParseCursor &ParseCursor::retreat(int n)
{
    for (int i = 0; i < n && node; ++i)
        retreat();
    return *this;
}

ParseNodeList::ParseNodeList(const TokenClassifier *owner) : owner(owner)
{
    ignoredKinds.fill(-1);
    headSentinel.next = &tailSentinel;
    tailSentinel.previous = &headSentinel;
}

ParseNodeList::~ParseNodeList()
{
    ParseNode *node = headSentinel.next;
    while (node != &tailSentinel) {
        ParseNode *following = node->next;
        deleteSubtree(node);
        node = following;
    }
}

void ParseNodeList::append(ParseNode *node)
{
    node->previous = tailSentinel.previous;
    node->next = &tailSentinel;
    tailSentinel.previous->next = node;
    tailSentinel.previous = node;
}

ParseNoneTerminal *ParseNodeList::adopt(int symbol, ParseNode *first, ParseNode *last)
{
    auto *rule = new ParseNoneTerminal(symbol);
    rule->firstChild = first;
    rule->lastChild = last;
    rule->firstKind = first->firstKind;
    for (ParseNode *child = first;; child = child->next) {
        child->parent = rule;
        if (child == last)
            break;
    }
    rule->start = first->position(0);
    rule->end = last->endPosition(0);
    rule->next = last->next;
    rule->previous = first->previous;
    if (rule->next)
        rule->next->previous = rule;
    if (rule->previous)
        rule->previous->next = rule;
    last->next = nullptr;
    first->previous = nullptr;
    return rule;
}

// Iterative, because left-recursive lists make trees as deep as they are long.
void ParseNodeList::deleteSubtree(ParseNode *root)
{
    ParseNode *node = root;
    while (node) {
        if (!node->isTerminal()) {
            auto *rule = static_cast<ParseNoneTerminal *>(node);
            rule->notifyRemoval();
            if (ParseNode *child = rule->firstChild) {
                rule->firstChild = child->next;
                node = child;
                continue;
            }
        }
        ParseNode *up = node == root ? nullptr : node->parent;
        delete node;
        node = up;
    }
}

void ParseNodeList::dissolve(ParseNoneTerminal *node)
{
    ParseNode *first = node->firstChild;
    ParseNode *last = node->lastChild;
    first->previous = node->previous;
    last->next = node->next;
    if (node->previous)
        node->previous->next = first;
    if (node->next)
        node->next->previous = last;
    node->notifyRemoval();
    const int delta = node->pending;
    for (ParseNode *child = first;; child = child->next) {
        child->parent = nullptr;
        child->shift(delta);
        if (child == last)
            break;
    }
    delete node;
}

void ParseNodeList::dissolveAncestors(ParseNode *node)
{
    std::vector<ParseNoneTerminal *> ancestors;
    for (ParseNoneTerminal *a = node->parent; a; a = a->parent)
        ancestors.push_back(a);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        dissolve(*it);
}

template <typename EdgeChild>
void ParseNodeList::breakDown(ParseCursor &cursor, EdgeChild edgeChild)
{
    ParseNode *before = cursor.node->previous;
    ParseNode *node = cursor.node;
    while (!node->isTerminal()) {
        auto *rule = static_cast<ParseNoneTerminal *>(node);
        node = edgeChild(rule);
        dissolve(rule);
    }
    cursor.node = before;
    cursor.advance();
}

void ParseNodeList::breakDownLeft(ParseCursor &cursor)
{
    breakDown(cursor, [](ParseNoneTerminal *rule) { return rule->firstChild; });
}

void ParseNodeList::breakDownRight(ParseCursor &cursor)
{
    breakDown(cursor, [](ParseNoneTerminal *rule) { return rule->lastChild; });
}

bool ParseNodeList::findDamage(int a, int b, ScanRange *range) const
{
    const ParseNode *before = &headSentinel;
    int beforeBase = 0;
    const ParseNode *node = headSentinel.next;
    int base = 0;
    range->topLevelBefore = nullptr;
    for (;;) {
        while (node && node->endPosition(base) < a) {
            before = node;
            beforeBase = base;
            node = node->next;
        }
        if (!node)
            return false;
        if (!range->topLevelBefore)
            range->topLevelBefore = const_cast<ParseNode *>(before);
        if (node->isTerminal())
            break;
        base += node->pendingShift();
        node = static_cast<const ParseNoneTerminal *>(node)->firstChild;
    }
    while (!before->isTerminal()) {
        beforeBase += before->pendingShift();
        before = static_cast<const ParseNoneTerminal *>(before)->lastChild;
    }
    range->lastKept = static_cast<ParseTerminal *>(const_cast<ParseNode *>(before));
    range->restart = before->endPosition(beforeBase);
    findDamageEnd(range, b);
    return true;
}

void ParseNodeList::findDamageEnd(ScanRange *range, int b) const
{
    const ParseNode *last = range->topLevelBefore;
    int lastBase = 0;
    const ParseNode *met = &tailSentinel;  // found at the top level at the latest
    int metBase = 0;
    const ParseNode *node = last->next;
    int base = 0;
    for (;;) {
        while (node && node->position(base) < b) {
            last = node;
            lastBase = base;
            node = node->next;
        }
        if (node) {
            met = node;
            metBase = base;
        }
        if (last->isTerminal())
            break;
        base = lastBase + last->pendingShift();
        node = static_cast<const ParseNoneTerminal *>(last)->firstChild;
    }
    range->lastReplaced = static_cast<ParseTerminal *>(const_cast<ParseNode *>(last));
    while (!met->isTerminal()) {
        metBase += met->pendingShift();
        met = static_cast<const ParseNoneTerminal *>(met)->firstChild;
    }
    range->damageEnd = met->position(metBase) - 1;
}

void ParseNodeList::replaceTokens(const ScanRange &range, const std::vector<ParseTerminal *> &newTokens,
                                  int delta)
{
    dissolveAncestors(range.lastKept);
    dissolveAncestors(range.lastReplaced);
    ParseNode *following = range.lastReplaced->next;
    if (range.lastReplaced != range.lastKept) {
        ParseNode *node = range.lastKept->next;
        for (;;) {
            ParseNode *nextNode = node->next;
            const bool lastOne = node == range.lastReplaced;
            deleteSubtree(node);
            if (lastOne)
                break;
            node = nextNode;
        }
    }
    ParseNode *link = range.lastKept;
    for (ParseTerminal *token : newTokens) {
        link->next = token;
        token->previous = link;
        link = token;
    }
    link->next = following;
    following->previous = link;
    for (ParseNode *node = following; node; node = node->next)
        node->shift(delta);
}
