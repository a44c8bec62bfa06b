#pragma once

#include "editor/Token.h"

#include <QString>

#include <cstddef>
#include <utility>

class ParseTerminal;
class ParseNoneTerminal;

// A node of the parse-node list of one source text: a stored token or a rule
// node built by the parser. Positions are character indices into the text;
// a rule node carries a pending shift that moves its whole subtree, so the
// true position of a node is its start (end) plus the pending shifts of the
// node and all its ancestors.
class ParseNode
{
public:
    ParseNode(int kind, int start, int end) : start(start), end(end), kind(qint16(kind)), firstKind(qint16(kind)) {}
    virtual ~ParseNode() = default;
    ParseNode(const ParseNode &) = delete;
    ParseNode &operator=(const ParseNode &) = delete;

    // Nodes come from a pool of large blocks: a source file has millions of
    // them, and single allocations cost more than the parse itself.
    static void *operator new(std::size_t size);
    static void operator delete(void *node, std::size_t size);

    // Laid out to keep nodes small; symbols and states fit in 16 bits, as in
    // the parser tables.
    ParseNode *next = nullptr;
    ParseNode *previous = nullptr;
    ParseNoneTerminal *parent = nullptr;
    int start;
    int end;
    qint16 kind;
    qint16 state = 0;  // parser state after this node was shifted
    // The kind of firstTerminal(), kept so the parser need not descend to it:
    // a rule node's first token stays the same for the node's whole life.
    qint16 firstKind;

    virtual bool isTerminal() const = 0;
    virtual int pendingShift() const = 0;
    virtual int shift(int delta) = 0;
    virtual ParseTerminal *firstTerminal() = 0;
    virtual ParseTerminal *lastTerminal() = 0;

    // base = the sum of the ancestors' pending shifts (0 at the top level).
    int position(int base) const { return pendingShift() + start + base; }
    int endPosition(int base) const { return pendingShift() + end + base; }
    // The sum of the pending shifts of all ancestors.
    int ancestorShift() const;
};

class ParseTerminal : public ParseNode
{
public:
    explicit ParseTerminal(const Token &token)
        : ParseNode(token.kind, token.start, token.end), text(token.text) {}
    // Takes the token's text over: no count of shared texts goes up and down.
    explicit ParseTerminal(Token &&token)
        : ParseNode(token.kind, token.start, token.end), text(std::move(token.text)) {}
    // A sentinel at position p: kind 0, empty text.
    explicit ParseTerminal(int position) : ParseNode(0, position, position) {}

    QString text;

    bool isTerminal() const override { return true; }
    int pendingShift() const override { return 0; }
    int shift(int delta) override;
    ParseTerminal *firstTerminal() override { return this; }
    ParseTerminal *lastTerminal() override { return this; }
};

// Told when a rule node that asks for it leaves the tree (dissolved, broken
// down or deleted). One listener serves a whole node list.
class ParseNodeRemovalListener
{
public:
    virtual void nodeRemoved(ParseNoneTerminal *node) = 0;

protected:
    ~ParseNodeRemovalListener() = default;
};

class ParseNoneTerminal : public ParseNode
{
public:
    explicit ParseNoneTerminal(int symbol)
        : ParseNode(symbol, 0, 0), isCall(false), notifiesRemoval(false), holdsRecoveredRegion(false) {}

    // The small fields first, so they fill the space the base class leaves:
    // a rule node fits one cache line of 64 bytes.
    qint16 stateBelow = 0;  // parser state under this node when it was last shifted
    qint16 lookahead = 0;   // lookahead kind then, or the grammar's no-lookahead marker
    // Set on the rule nodes of calls; a definition gathers them from its subtree.
    bool isCall : 1;
    // Set when the list's removal listener is to hear of this node's removal.
    bool notifiesRemoval : 1;
    // Set when the node is a recovered region or has one in its subtree.
    bool holdsRecoveredRegion : 1;
    int pending = 0;
    ParseNode *firstChild = nullptr;

    // The child whose next is null. Found by walking the children, of which
    // a rule node has a handful, so that nodes need not store it.
    ParseNode *lastChild() const
    {
        ParseNode *child = firstChild;
        while (child->next)
            child = child->next;
        return child;
    }

    bool isTerminal() const override { return false; }
    int pendingShift() const override { return pending; }
    int shift(int delta) override;
    ParseTerminal *firstTerminal() override;
    ParseTerminal *lastTerminal() override;
};

// The stretch that the parser stepped over after a syntax error: the nodes it
// took off its stack and the tokens it skipped up to the next place where it
// could resume. The parser shifts it as one symbol (its kind is the grammar's
// terminal for recovered text), so the rest of the text is still parsed.
class ParseRecoveredRegion : public ParseNoneTerminal
{
public:
    ParseRecoveredRegion(int symbol, int errorOffset) : ParseNoneTerminal(symbol), errorOffset(errorOffset)
    {
        holdsRecoveredRegion = true;
    }

    // Where the syntax error lay, as an offset from the region's start: the
    // last character of the token at which the parse failed.
    int errorOffset;
};

// Answers which token kinds the parser steps over.
class TokenClassifier
{
public:
    virtual bool isEndOfInput(int kind) const = 0;
    virtual bool isWhiteSpace(int kind) const = 0;
    virtual bool isNewLine(int kind) const = 0;
    virtual bool isComment(int kind) const = 0;
    virtual bool isIgnored(int kind) const = 0;

protected:
    ~TokenClassifier() = default;
};
