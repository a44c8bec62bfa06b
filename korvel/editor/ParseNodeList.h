#pragma once

#include "editor/ParseNode.h"

#include <QHash>

#include <array>
#include <map>
#include <vector>

class ParseNodeList;

// Walks the list (or a chain of siblings), stepping over every node whose
// kind the list's owner calls ignored.
class ParseCursor
{
public:
    ParseCursor(ParseNode *node, const ParseNodeList *list) : node(node), list(list) {}

    ParseNode *node;
    const ParseNodeList *list;

    // Inline: the parser steps the cursor several times per node it shifts.
    inline ParseCursor &advance();
    inline ParseCursor &retreat();
    inline ParseCursor &advance(int n);
    inline ParseCursor &retreat(int n);
    ParseCursor advanced(int n) const { return ParseCursor(*this).advance(n); }
    ParseCursor retreated(int n) const { return ParseCursor(*this).retreat(n); }
    ParseNode *operator*() const { return node; }
    bool operator==(const ParseCursor &other) const { return node == other.node; }
    bool operator!=(const ParseCursor &other) const { return node != other.node; }
};

// What a re-scan replaces: the stored tokens after lastKept up to and
// including lastReplaced. Positions are those of the text before the edit.
struct ScanRange
{
    int restart = 0;                         // end of lastKept: the scan starts here
    int damageEnd = 0;                       // one less than the first old token start kept after the edit
    ParseTerminal *lastKept = nullptr;       // the head sentinel when nothing precedes the edit
    ParseTerminal *lastReplaced = nullptr;   // equals lastKept when no token is replaced
    int lastReplacedBase = 0;                // the sum of the pending shifts above lastReplaced
    ParseTerminal *firstKeptAfter = nullptr; // the token at damageEnd + 1, or the tail sentinel
    int firstKeptAfterBase = 0;
};

// The new tokens of a re-scan, chained by next and previous as they come.
struct TokenChain
{
    ParseTerminal *first = nullptr;
    ParseTerminal *last = nullptr;

    void append(ParseTerminal *token);
};

// The doubly linked list of parse nodes of one source text between a head
// sentinel (position 0) and a tail sentinel that always lies after all text.
// It owns every node between the sentinels; a rule node owns its children.
// The parser uses it as its stack and its input at once.
class ParseNodeList
{
public:
    explicit ParseNodeList(const TokenClassifier *owner);
    ~ParseNodeList();
    ParseNodeList(const ParseNodeList &) = delete;
    ParseNodeList &operator=(const ParseNodeList &) = delete;

    ParseTerminal *head() { return headSentinel; }
    ParseTerminal *tail() { return tailSentinel; }
    // The owner's answer, remembered per kind: the cursor asks at every step.
    bool isIgnored(int kind) const
    {
        if (unsigned(kind) >= knownKinds)
            return owner->isIgnored(kind);
        qint8 &answer = ignoredKinds[kind];
        if (answer < 0)
            answer = owner->isIgnored(kind);
        return answer;
    }

    // Links a node in before the tail.
    void append(ParseNode *node);

    // Makes a rule node of `symbol` that adopts the run first..last (following
    // next) and takes its place in the chain.
    ParseNoneTerminal *adopt(int symbol, ParseNode *first, ParseNode *last)
    {
        return adopt(new ParseNoneTerminal(symbol), first, last);
    }
    // The same with a rule node made by the caller.
    ParseNoneTerminal *adopt(ParseNoneTerminal *rule, ParseNode *first, ParseNode *last);

    // The listener told of the removal of every rule node whose
    // notifiesRemoval is set; none at first.
    void setRemovalListener(ParseNodeRemovalListener *listener) { removalListener = listener; }

    // Deletes a node with its subtree; every rule node tells the removal
    // listener before its children go.
    void deleteSubtree(ParseNode *node);
    // Makes `node` a top-level node by dissolving every rule node above it.
    void dissolveAncestors(ParseNode *node);
    // Dissolve the rule node under the cursor down its left (right) edge until
    // a token (the last node is a token); the cursor then stands on the first
    // node of the former place that is not ignored.
    void breakDownLeft(ParseCursor &cursor);
    void breakDownRight(ParseCursor &cursor);

    // The node of a scanned token, which keeps the token's lookahead for as
    // long as the node lives (Token::lookahead); linked in by replaceTokens.
    ParseTerminal *makeToken(const Token &token);
    // How many characters from its end on the scanner looked at to decide
    // the token: 1 unless it looked further.
    int lookahead(const ParseNode *token) const
    {
        return token->looksFurther ? furtherLookaheads.value(token) : 1;
    }
    // The re-scan's view of an edit of the old span [a, b): every token that
    // ends at or after a, or looked at a to decide its extent, is replaced,
    // and so is every token after it. False when the edit lies beyond every
    // node. The search looks back from a only as far as the longest lookahead
    // of a stored token reaches, and steps over the subtrees that end before a
    // and hold no token that looked further than the character after it.
    bool findDamage(int a, int b, ScanRange *range) const;
    // The first top-level node that ends at or after a, null for none.
    const ParseNode *firstTopLevelEndingFrom(int a) const;
    // Recomputes range->damageEnd and range->lastReplaced for the old position
    // b, which never lies before the b of the previous search on the range.
    void findDamageEnd(ScanRange *range, int b) const;
    // Gives the first token kept after the damage, which the re-scan stopped
    // at, the lookahead of what was scanned since the last new token when
    // that reached further than its own: the blanks, comments and skipped
    // characters before a token count as looked at for it.
    void extendLookahead(const ScanRange &range, int lookahead);
    // The longest lookahead of a stored token, 1 when none looked further.
    int longestLookahead() const { return lookaheadCounts.empty() ? 1 : lookaheadCounts.rbegin()->first; }
    // Swaps the replaced tokens for the new ones (taking them over) and moves
    // everything after them by delta. The rule nodes above the replaced
    // tokens are dissolved, and so are those above the last kept token that
    // reach past it; the largest subtree that ends with that token stays.
    void replaceTokens(const ScanRange &range, const TokenChain &newTokens, int delta);

private:
    const TokenClassifier *owner;
    static constexpr unsigned knownKinds = 1024;
    mutable std::array<qint8, knownKinds> ignoredKinds;
    // From the pool, like every node the links lead to.
    ParseTerminal *const headSentinel = new ParseTerminal(0);
    ParseTerminal *const tailSentinel = new ParseTerminal(1);
    ParseNodeRemovalListener *removalListener = nullptr;
    // The lookahead of each stored token that looked further than the
    // character after it (one token in a thousand or so; every token marked
    // looksFurther has one), and how many stored tokens have each such
    // lookahead: the longest of them bounds how far before an edit a token
    // may end and still have looked at it. A token's entry goes with it.
    QHash<const ParseNode *, int> furtherLookaheads;
    std::map<int, int> lookaheadCounts;
    // The ancestor paths that an edit dissolves, kept between edits: a
    // left-recursive list makes thousands of them at the top of a file, and
    // fresh arrays would cost fresh memory each time.
    std::vector<ParseNoneTerminal *> keptPath;
    std::vector<ParseNoneTerminal *> replacedPath;

    // Tells the removal listener once of a node that asks for it.
    void notifyRemoval(ParseNoneTerminal *node);
    // The largest subtree that ends with the last kept token of a re-scan,
    // holds no recovered region and so stays whole; the token itself at least.
    static ParseNode *keptSubtree(ParseTerminal *lastKept);
    // Keeps the lookahead of a token, which has none kept yet or a shorter one.
    void keepLookahead(ParseTerminal *token, int lookahead);
    // Lets go of the lookahead of a token that is being deleted.
    void forgetLookahead(const ParseNode *token);
    // Whether the token, whose ancestors' pending shifts sum to base, was
    // decided without looking at position a or after it.
    bool decidedBefore(const ParseNode *token, int base, int a) const
    {
        return token->endPosition(base) + lookahead(token) <= a;
    }
    // The rule nodes above `node` up to, not including, `stop`, topmost first.
    static void collectAncestors(const ParseNode *node, const ParseNode *stop,
                                 std::vector<ParseNoneTerminal *> *path);
    // Replaces a top-level rule node by its children, which receive its
    // pending shift, and those after the child `boundary` (if any) `extra`
    // on top; the node is deleted.
    void dissolve(ParseNoneTerminal *node, const ParseNode *boundary, int extra);
    template <typename EdgeChild>
    void breakDown(ParseCursor &cursor, EdgeChild edgeChild);
};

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
