#pragma once

#include "editor/ParseNodePool.h"
#include "editor/Token.h"

#include <QString>

#include <cstddef>

class ParseTerminal;
class ParseNoneTerminal;

// A node of the parse-node list of one source text: a stored token or a rule
// node built by the parser. Positions are character indices into the text;
// a rule node carries a pending shift that moves its whole subtree, so the
// true position of a node is its start (end) plus the pending shifts of the
// node and all its ancestors.
//
// A large source file has millions of nodes, which are most of the memory of
// its analysis: they carry no table of virtual functions (the kind of node is
// a flag), links are 32-bit indices and tokens keep no copy of their text,
// which the source holds.
class ParseNode
{
public:
    ParseNode(const ParseNode &) = delete;
    ParseNode &operator=(const ParseNode &) = delete;

    // Nodes come from a pool of large blocks: a source file has millions of
    // them, and single allocations cost more than the parse itself.
    static void *operator new(std::size_t size);
    static void operator delete(void *node, std::size_t size);
    // Deletes a node of any of the three kinds (not its children).
    static void destroy(ParseNode *node);

    // What the grammars' tables number must fit the fields below.
    static constexpr int symbolLimit = 1 << 10;
    static constexpr int terminalLimit = 1 << 8;
    static constexpr int stateLimit = 1 << 16;

    // Laid out to keep nodes small: links are indices into the pool, and
    // symbols, states and flags share one word.
    ParseNodeLink<ParseNode> next;
    ParseNodeLink<ParseNode> previous;
    ParseNodeLink<ParseNoneTerminal> parent;
    int start;
    int end;
    unsigned kind : 10;
    unsigned state : 16;  // parser state after this node was shifted

private:
    const bool terminal : 1;
    const bool region : 1;

public:
    // The flags of rule nodes, kept here where they fill the word.
    // Set on the rule nodes of calls; a definition gathers them from its subtree.
    bool isCall : 1;
    // Set when the list's removal listener is to hear of this node's removal.
    bool notifiesRemoval : 1;
    // Set when the node is a recovered region or has one in its subtree.
    bool holdsRecoveredRegion : 1;
    // Set on a token that the scanner decided by looking further past its
    // end than the character there (its node list keeps how far), and on a
    // rule node that has such a token in its subtree.
    bool looksFurther : 1;

protected:
    ParseNode(int kind, int start, int end, bool terminal, bool region)
        : start(start), end(end), kind(unsigned(kind)), state(0), terminal(terminal), region(region), isCall(false),
          notifiesRemoval(false), holdsRecoveredRegion(false), looksFurther(false)
    {
    }
    ~ParseNode() = default;

public:
    // The kind of firstTerminal(), which a rule node keeps so that the parser
    // need not descend to it: its first token stays the same for its whole life.
    inline int firstKind() const;
    bool isTerminal() const { return terminal; }
    inline int pendingShift() const;
    // Moves the node and its subtree by delta.
    inline void shift(int delta);
    ParseTerminal *firstTerminal();
    ParseTerminal *lastTerminal();
    // The first token, with `base` raised by the pending shifts on the way
    // down to it (this node's own included).
    ParseTerminal *firstTerminal(int *base);

    // base = the sum of the ancestors' pending shifts (0 at the top level).
    int position(int base) const { return pendingShift() + start + base; }
    int endPosition(int base) const { return pendingShift() + end + base; }
    // The sum of the pending shifts of all ancestors.
    int ancestorShift() const;
};

class ParseTerminal : public ParseNode
{
public:
    // A scanned token; its lookahead is for the node list to keep.
    explicit ParseTerminal(const Token &token) : ParseNode(token.kind, token.start, token.end, true, false) {}
    // A sentinel at position p: kind 0.
    explicit ParseTerminal(int position) : ParseNode(0, position, position, true, false) {}

    // The token's text in `source`, given the sum of its ancestors' pending shifts.
    QString text(const QString &source, int base) const { return source.mid(start + base, end - start); }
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
        : ParseNode(symbol, 0, 0, false, false), stateBelow(0), lookahead(0), firstTokenKind(0)
    {
    }

    unsigned stateBelow : 16;  // parser state under this node when it was last shifted
    unsigned lookahead : 8;    // lookahead kind then, or the grammar's no-lookahead marker
    unsigned firstTokenKind : 8;  // what firstKind() answers
    int pending = 0;
    ParseNodeLink<ParseNode> firstChild;

    // The child whose next is null. Found by walking the children, of which
    // a rule node has a handful, so that nodes need not store it.
    ParseNode *lastChild() const
    {
        ParseNode *child = firstChild;
        while (child->next)
            child = child->next;
        return child;
    }

protected:
    explicit ParseNoneTerminal(int symbol, bool region)
        : ParseNode(symbol, 0, 0, false, region), stateBelow(0), lookahead(0), firstTokenKind(0)
    {
    }
    // Protected, as a recovered region must not be deleted as a plain rule
    // node: destroy() deletes each node as what it is.
    ~ParseNoneTerminal() = default;

private:
    friend class ParseNode;
};

// The stretch that the parser stepped over after a syntax error: the nodes it
// took off its stack and the tokens it skipped up to the next place where it
// could resume. The parser shifts it as one symbol (its kind is the grammar's
// terminal for recovered text), so the rest of the text is still parsed.
class ParseRecoveredRegion : public ParseNoneTerminal
{
public:
    ParseRecoveredRegion(int symbol, int errorOffset) : ParseNoneTerminal(symbol, true), errorOffset(errorOffset)
    {
        holdsRecoveredRegion = true;
    }

    // Where the syntax error lay, as an offset from the region's start: the
    // last character of the token at which the parse failed.
    int errorOffset;
};

int ParseNode::firstKind() const
{
    return terminal ? int(kind) : int(static_cast<const ParseNoneTerminal *>(this)->firstTokenKind);
}

int ParseNode::pendingShift() const
{
    return terminal ? 0 : static_cast<const ParseNoneTerminal *>(this)->pending;
}

void ParseNode::shift(int delta)
{
    if (terminal) {
        start += delta;
        end += delta;
    } else {
        static_cast<ParseNoneTerminal *>(this)->pending += delta;
    }
}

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
