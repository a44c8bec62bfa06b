#include "editor/ParseNodeList.h"

#include <algorithm>

ParseNodeList::ParseNodeList(const TokenClassifier *owner) : owner(owner)
{
    ignoredKinds.fill(-1);
    headSentinel->next = tailSentinel;
    tailSentinel->previous = headSentinel;
}

ParseNodeList::~ParseNodeList()
{
    ParseNode *node = headSentinel->next;
    while (node != tailSentinel) {
        ParseNode *following = node->next;
        deleteSubtree(node);
        node = following;
    }
    delete headSentinel;
    delete tailSentinel;
}

void ParseNodeList::append(ParseNode *node)
{
    node->previous = tailSentinel->previous;
    node->next = tailSentinel;
    tailSentinel->previous->next = node;
    tailSentinel->previous = node;
}

ParseNoneTerminal *ParseNodeList::adopt(ParseNoneTerminal *rule, ParseNode *first, ParseNode *last)
{
    rule->firstChild = first;
    rule->firstTokenKind = unsigned(first->firstKind());
    for (ParseNode *child = first;; child = child->next) {
        child->parent = rule;
        if (child->holdsRecoveredRegion)
            rule->holdsRecoveredRegion = true;
        if (child->looksFurther)
            rule->looksFurther = true;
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
        if (node->isTerminal())
            forgetLookahead(node);
        ParseNode::destroy(node);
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

void ParseNodeList::dissolve(ParseNoneTerminal *node, const ParseNode *boundary, int extra)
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
    int delta = node->pending;
    for (ParseNode *child = first;; child = child->next) {
        child->parent = nullptr;
        if (delta != 0)
            child->shift(delta);
        if (child == last)
            break;
        if (child == boundary)
            delta += extra;
    }
    ParseNode::destroy(node);
}

void ParseNodeList::collectAncestors(const ParseNode *node, const ParseNode *stop,
                                     std::vector<ParseNoneTerminal *> *path)
{
    path->clear();
    for (ParseNoneTerminal *a = node->parent; a != stop; a = a->parent)
        path->push_back(a);
    std::reverse(path->begin(), path->end());
}

void ParseNodeList::dissolveAncestors(ParseNode *node)
{
    collectAncestors(node, nullptr, &keptPath);
    for (ParseNoneTerminal *ancestor : keptPath)
        dissolve(ancestor, nullptr, 0);
}

template <typename EdgeChild>
void ParseNodeList::breakDown(ParseCursor &cursor, EdgeChild edgeChild)
{
    ParseNode *before = cursor.node->previous;
    ParseNode *node = cursor.node;
    while (!node->isTerminal()) {
        auto *rule = static_cast<ParseNoneTerminal *>(node);
        node = edgeChild(rule);
        dissolve(rule, nullptr, 0);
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

// Looked for from both ends at once: a new text scanned in slices is
// appended at the end, and a walk from the head at each slice would make its
// scan quadratic.
const ParseNode *ParseNodeList::firstTopLevelEndingFrom(int a) const
{
    const ParseNode *forward = headSentinel->next;
    const ParseNode *backward = tailSentinel;
    if (backward->endPosition(0) < a)
        return nullptr;
    for (;;) {
        if (forward->endPosition(0) >= a)
            return forward;
        forward = forward->next;
        const ParseNode *previous = backward->previous;
        if (previous == headSentinel || previous->endPosition(0) < a)
            return backward;
        backward = previous;
    }
}

// The node after `node` in list order, at the highest level where there is
// one, with `base` kept as the sum of the pending shifts above it.
static const ParseNode *followingNode(const ParseNode *node, int &base)
{
    while (!node->next && node->parent) {
        node = node->parent;
        base -= node->pendingShift();
    }
    return node->next;
}

// The first token of `node`, with `base` raised by the pending shifts on the way.
static const ParseNode *firstTokenOf(const ParseNode *node, int &base)
{
    while (!node->isTerminal()) {
        base += node->pendingShift();
        node = static_cast<const ParseNoneTerminal *>(node)->firstChild;
    }
    return node;
}

// The token after `node` in list order, with `base` kept as the sum of the
// pending shifts above it.
static const ParseNode *followingToken(const ParseNode *node, int &base)
{
    return firstTokenOf(followingNode(node, base), base);
}

ParseTerminal *ParseNodeList::makeToken(const Token &token)
{
    auto *node = new ParseTerminal(token);
    if (token.lookahead > 1)
        keepLookahead(node, token.lookahead);
    return node;
}

void ParseNodeList::keepLookahead(ParseTerminal *token, int lookahead)
{
    forgetLookahead(token);
    token->looksFurther = true;
    furtherLookaheads.insert(token, lookahead);
    ++lookaheadCounts[lookahead];
}

void ParseNodeList::forgetLookahead(const ParseNode *token)
{
    if (!token->looksFurther)
        return;
    const auto count = lookaheadCounts.find(furtherLookaheads.take(token));
    if (--count->second == 0)
        lookaheadCounts.erase(count);
}

// Every token that ends before the window, which the longest lookahead of a
// stored token spans up to a, was decided before a; so was every token of a
// subtree that ends before a and holds no token that looked further than the
// character after it. The walk goes down into the other subtrees only, and
// keeps the tokens up to the first one that looked at a: that one is replaced
// together with everything after it, so that a token whose extent depends on
// the text after it (a branch of a conditional that ends before the line
// that closes it) is read again whenever that text changes.
bool ParseNodeList::findDamage(int a, int b, ScanRange *range) const
{
    const int windowStart = qMax(0, a - longestLookahead() + 1);
    const ParseNode *node = firstTopLevelEndingFrom(windowStart);
    if (!node)
        return false;
    const ParseNode *before = node->previous;
    int beforeBase = 0;
    int base = 0;
    while (node != tailSentinel) {
        if (node->isTerminal()) {
            if (!decidedBefore(node, base, a))
                break;
        } else {
            const int end = node->endPosition(base);
            if (end >= windowStart && (end >= a || node->looksFurther)) {
                base += node->pendingShift();
                node = static_cast<const ParseNoneTerminal *>(node)->firstChild;
                continue;
            }
        }
        before = node;
        beforeBase = base;
        node = followingNode(node, base);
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
    while (met != tailSentinel && met->position(metBase) < b) {
        last = met;
        lastBase = metBase;
        met = followingToken(last, metBase);
    }
    range->lastReplaced = static_cast<ParseTerminal *>(const_cast<ParseNode *>(last));
    range->lastReplacedBase = lastBase;
    range->damageEnd = met->position(metBase) - 1;
    range->firstKeptAfter = static_cast<ParseTerminal *>(const_cast<ParseNode *>(met));
    range->firstKeptAfterBase = metBase;
}

// The token's rule nodes are told that a token below them looked further.
void ParseNodeList::extendLookahead(const ScanRange &range, int lookahead)
{
    ParseTerminal *token = range.firstKeptAfter;
    if (token == tailSentinel || lookahead <= this->lookahead(token))
        return;
    keepLookahead(token, lookahead);
    for (ParseNoneTerminal *above = token->parent; above && !above->looksFurther; above = above->parent)
        above->looksFurther = true;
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

// The subtree that ends with the last kept token is kept whole: its
// definitions stand, and the parser re-uses it when the state before it and
// the token after it let it. A subtree that holds a recovered region is not:
// where a region ends, the token after it decided.
ParseNode *ParseNodeList::keptSubtree(ParseTerminal *lastKept)
{
    ParseNode *node = lastKept;
    while (node->parent && !node->next && !node->parent->holdsRecoveredRegion)
        node = node->parent;
    return node;
}

// The ancestors of the kept subtree are dissolved first, then those of the
// last replaced token, each path topmost first. Every node that then follows
// the last replaced token on the top level is moved by delta: those that an
// ancestor of that token releases get the move together with the ancestor's
// pending shift, so only the nodes that were on the top level already take a
// walk of their own. The two paths share their upper part, which is walked
// once: whether an ancestor of the kept subtree holds the last replaced token
// follows from their positions.
void ParseNodeList::replaceTokens(const ScanRange &range, const TokenChain &newTokens, int delta)
{
    ParseNode *const kept = keptSubtree(range.lastKept);
    const bool replacesTokens = range.lastReplaced != range.lastKept;
    collectAncestors(kept, nullptr, &keptPath);
    const int replacedStart = range.lastReplaced->start + range.lastReplacedBase;
    std::size_t shared = 0;
    for (int base = 0; shared < keptPath.size(); ++shared) {
        if (replacedStart >= keptPath[shared]->endPosition(base))
            break;
        base += keptPath[shared]->pending;
    }
    replacedPath.clear();
    if (replacesTokens)
        collectAncestors(range.lastReplaced, shared ? keptPath[shared - 1] : nullptr, &replacedPath);
    ParseNode *const ownTop = !replacesTokens     ? kept
                              : replacedPath.empty() ? static_cast<ParseNode *>(range.lastReplaced)
                                                     : replacedPath.front();
    ParseNode *const topLevelAfter = (shared ? keptPath.front() : ownTop)->next;
    for (std::size_t depth = 0; depth < keptPath.size(); ++depth) {
        const ParseNode *towardsReplaced = nullptr;
        if (depth < shared)
            towardsReplaced = depth + 1 < shared ? keptPath[depth + 1] : ownTop;
        dissolve(keptPath[depth], towardsReplaced, delta);
    }
    for (std::size_t depth = 0; depth < replacedPath.size(); ++depth) {
        const ParseNode *towardsReplaced = depth + 1 < replacedPath.size()
                                               ? static_cast<ParseNode *>(replacedPath[depth + 1])
                                               : range.lastReplaced;
        dissolve(replacedPath[depth], towardsReplaced, delta);
    }
    ParseNode *following = (replacesTokens ? static_cast<ParseNode *>(range.lastReplaced) : kept)->next;
    if (replacesTokens) {
        ParseNode *node = kept->next;
        for (;;) {
            ParseNode *nextNode = node->next;
            const bool lastOne = node == range.lastReplaced;
            deleteSubtree(node);
            if (lastOne)
                break;
            node = nextNode;
        }
    }
    ParseNode *link = kept;
    if (newTokens.first) {
        link->next = newTokens.first;
        newTokens.first->previous = link;
        link = newTokens.last;
    }
    link->next = following;
    following->previous = link;
    for (ParseNode *node = topLevelAfter; node; node = node->next)
        node->shift(delta);
}
