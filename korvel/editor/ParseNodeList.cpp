#include "ParseNodeList.h"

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
            notifyRemoval(rule);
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

void ParseNodeList::notifyRemoval(ParseNoneTerminal *node)
{
    if (!node->notifiesRemoval)
        return;
    node->notifiesRemoval = false;
    if (removalListener)
        removalListener->nodeRemoved(node);
}

void ParseNodeList::dissolve(ParseNoneTerminal *node)
{
    ParseNode *first = node->firstChild;
    ParseNode *last = node->lastChild();
    first->previous = node->previous;
    last->next = node->next;
    if (node->previous)
        node->previous->next = first;
    if (node->next)
        node->next->previous = last;
    notifyRemoval(node);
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
    ancestors.clear();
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
    breakDown(cursor, [](ParseNoneTerminal *rule) { return rule->lastChild(); });
}

bool ParseNodeList::findDamage(int a, int b, ScanRange *range) const
{
    const ParseNode *before = &headSentinel;
    int beforeBase = 0;
    const ParseNode *node = headSentinel.next;
    int base = 0;
    for (;;) {
        while (node && node->endPosition(base) < a) {
            before = node;
            beforeBase = base;
            node = node->next;
        }
        if (!node)
            return false;
        if (node->isTerminal())
            break;
        base += node->pendingShift();
        node = static_cast<const ParseNoneTerminal *>(node)->firstChild;
    }
    while (!before->isTerminal()) {
        beforeBase += before->pendingShift();
        before = static_cast<const ParseNoneTerminal *>(before)->lastChild();
    }
    range->lastKept = static_cast<ParseTerminal *>(const_cast<ParseNode *>(before));
    range->restart = before->endPosition(beforeBase);
    range->lastReplaced = range->lastKept;
    range->lastReplacedBase = beforeBase;
    findDamageEnd(range, b);
    return true;
}

// The token after `node` in list order, with `base` kept as the sum of the
// pending shifts above it.
static const ParseNode *followingToken(const ParseNode *node, int &base)
{
    while (!node->next && node->parent) {
        node = node->parent;
        base -= node->pendingShift();
    }
    node = node->next;
    while (!node->isTerminal()) {
        base += node->pendingShift();
        node = static_cast<const ParseNoneTerminal *>(node)->firstChild;
    }
    return node;
}

// The replaced tokens are the stored tokens after the last kept one that start
// before b, the damage end lies just before the first one that starts at or
// after b. The search walks on in token order from the last replaced token, so
// it only visits the tokens near the damage, however deep the tree above them
// is, and the searches of one re-scan together pass each token once.
void ParseNodeList::findDamageEnd(ScanRange *range, int b) const
{
    const ParseNode *last = range->lastReplaced;
    int lastBase = range->lastReplacedBase;
    int metBase = lastBase;
    const ParseNode *met = followingToken(last, metBase);
    while (met != &tailSentinel && met->position(metBase) < b) {
        last = met;
        lastBase = metBase;
        met = followingToken(last, metBase);
    }
    range->lastReplaced = static_cast<ParseTerminal *>(const_cast<ParseNode *>(last));
    range->lastReplacedBase = lastBase;
    range->damageEnd = met->position(metBase) - 1;
}

void TokenChain::append(ParseTerminal *token)
{
    token->previous = last;
    if (last)
        last->next = token;
    else
        first = token;
    last = token;
}

void ParseNodeList::replaceTokens(const ScanRange &range, const TokenChain &newTokens, int delta)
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
    if (newTokens.first) {
        link->next = newTokens.first;
        newTokens.first->previous = link;
        link = newTokens.last;
    }
    link->next = following;
    following->previous = link;
    for (ParseNode *node = following; node; node = node->next)
        node->shift(delta);
}
