/*
 * Checks the node list that holds tokens and rule nodes, first by itself and then through an
 * analysed source. The list tests append hand-made tokens, let adopt() fold a run of siblings into
 * a rule node, and break such nodes up again, reading the result from the links between the list's
 * head and tail. The list owns what is appended and deletes it at its end, so a test must not use
 * its pointers after that. The later tests call SourceAnalysis::edit() and compare node addresses
 * to tell a kept token from a newly scanned one.
 */
#include "editor/ParseNodeList.h"
#include "editor/SourceAnalysis.h"
#include "TestSupport.h"

#include <QtTest>

#include <thread>

namespace {

// Kind 1 is ignored, as a C preprocessor line is.
class Classes : public TokenClassifier
{
public:
    bool isEndOfInput(int kind) const override { return kind == 0; }
    bool isWhiteSpace(int) const override { return false; }
    bool isNewLine(int) const override { return false; }
    bool isComment(int) const override { return false; }
    bool isIgnored(int kind) const override { return kind == 1; }
};

// The caller hands the new token to a list with append(), and the list deletes it.
ParseTerminal *token(int kind, int start, const QString &text)
{
    Token t;
    t.kind = kind;
    t.start = start;
    // The end is exclusive: "bb" at 2 covers 2 to 4.
    t.end = start + text.size();
    t.text = text;
    return new ParseTerminal(t);
}

// The tokens "a b c" of kind 14, with a and b folded into rule 41 (inner)
// and that with c into rule 40 (outer).
struct NestedTree
{
    // The three tokens must be in the list before adopt() can fold them. The struct holds plain
    // pointers into the list, so it is of use only while the list lives.
    explicit NestedTree(ParseNodeList &list)
        : a(token(14, 0, "a")), b(token(14, 2, "b")), c(token(14, 4, "c"))
    {
        for (ParseTerminal *t : {a, b, c})
            list.append(t);
        inner = list.adopt(41, a, b);
        // Adopting a and b first leaves inner and c as neighbours at the top level, which lets
        // them form one run here.
        outer = list.adopt(40, inner, c);
    }

    ParseTerminal *a;
    ParseTerminal *b;
    ParseTerminal *c;
    ParseNoneTerminal *inner;
    ParseNoneTerminal *outer;
};

// Tells which rule nodes were removed, and what was still in place then.
class RemovalRecorder : public ParseNodeRemovalListener
{
public:
    void nodeRemoved(ParseNoneTerminal *node) override
    {
        removed.append(node->kind);
        // Read during the call, since the node's children may be gone once it returns.
        childrenPresent.append(node->firstChild != nullptr);
    }
    QList<int> removed;
    QList<bool> childrenPresent;
};

// Follows the sibling links between head and tail, which are markers and not part of the result. A
// rule node counts as one entry, because its children hang below it and are not visited.
QList<ParseNode *> topLevel(ParseNodeList &list)
{
    QList<ParseNode *> nodes;
    for (ParseNode *n = list.head()->next; n != list.tail(); n = n->next)
        nodes.append(n);
    return nodes;
}

}  // namespace

class TestParseTree : public QObject
{
    Q_OBJECT
private slots:
    void emptyListDamageSearch();
    void adoptingTakesTheRunsPlaceAndSpan();
    void cursorSkipsIgnoredNodes();
    void dissolvingTopLevelTokenChangesNothing();
    void breakDownRightKeepsChildrenInOrder();
    void breakDownLeftDescendsToFirstToken();
    void shiftedRuleNodeGivesChildrenTheShift();
    void deletingSubtreeNotifiesEachDefinitionOnceFirst();
    void deepTreeIsDeletedWithoutRecursion();
    void whiteSpaceInsertReplacesNoToken();
    void typingAfterIdentifierReplacesIt();
    void typingBeforeToken_data();
    void typingBeforeToken();
    void threadsParseApartInBlocksLeftByAnEndedOne();
};

void TestParseTree::emptyListDamageSearch()
{
    Classes classes;
    ParseNodeList list(&classes);
    QCOMPARE(list.head()->next, list.tail());
    QCOMPARE(list.tail()->previous, list.head());
    ScanRange range;
    QVERIFY(list.findDamage(0, 0, &range));
    QCOMPARE(range.lastKept, list.head());
    // With the last kept and the last replaced node both the head, no token is to be replaced, and
    // scanning restarts at 0.
    QCOMPARE(range.lastReplaced, list.head());
    QCOMPARE(range.restart, 0);
    QCOMPARE(range.damageEnd, 0);  // one less than the tail's start
}

void TestParseTree::adoptingTakesTheRunsPlaceAndSpan()
{
    Classes classes;
    ParseNodeList list(&classes);
    ParseTerminal *a = token(14, 0, "a");
    ParseTerminal *b = token(14, 2, "bb");
    ParseTerminal *c = token(14, 5, "c");
    list.append(a);
    list.append(b);
    list.append(c);
    ParseNoneTerminal *rule = list.adopt(40, a, b);
    // The rule node reaches from the start of its first child to the end of its last: b starts at
    // 2 and has two characters, which gives 4.
    QCOMPARE(rule->start, 0);
    QCOMPARE(rule->end, 4);
    QCOMPARE(rule->pendingShift(), 0);
    QCOMPARE(topLevel(list), (QList<ParseNode *>{rule, c}));
    QCOMPARE(a->parent, rule);
    QCOMPARE(b->parent, rule);
    // The outer links of the run are cut, although a followed the head and b preceded c. A walk
    // over the children thus ends inside the rule node.
    QVERIFY(!a->previous);
    QVERIFY(!b->next);
    QCOMPARE(rule->firstTerminal(), a);
    QCOMPARE(rule->lastTerminal(), b);
}

void TestParseTree::cursorSkipsIgnoredNodes()
{
    Classes classes;
    ParseNodeList list(&classes);
    ParseTerminal *a = token(14, 0, "a");
    ParseTerminal *hash = token(1, 2, "#x");
    ParseTerminal *b = token(14, 5, "b");
    list.append(a);
    list.append(hash);
    list.append(b);
    // Each call below counts from the head again, because advanced() returns a new cursor and
    // leaves this one where it is.
    ParseCursor cursor(list.head(), &list);
    QCOMPARE(cursor.advanced(1).node, a);
    // The second step passes over the ignored token between a and b; retreated() does the same in
    // the other direction.
    QCOMPARE(cursor.advanced(2).node, b);
    QCOMPARE(cursor.advanced(3).node, list.tail());
    QCOMPARE(ParseCursor(b, &list).retreated(1).node, a);
    // A count of zero or less does not move the cursor.
    QCOMPARE(cursor.advanced(0).node, list.head());
    QCOMPARE(cursor.advanced(-2).node, list.head());
}

void TestParseTree::dissolvingTopLevelTokenChangesNothing()
{
    Classes classes;
    ParseNodeList list(&classes);
    ParseTerminal *a = token(14, 0, "a");
    list.append(a);
    // The token has no parent, so there is nothing to dissolve, and it must keep both its place
    // and its position.
    list.dissolveAncestors(a);
    QCOMPARE(topLevel(list), (QList<ParseNode *>{a}));
    QCOMPARE(a->start, 0);
}

void TestParseTree::breakDownRightKeepsChildrenInOrder()
{
    Classes classes;
    ParseNodeList list(&classes);
    ParseTerminal *a = token(14, 0, "a");
    ParseTerminal *b = token(14, 2, "b");
    ParseTerminal *c = token(14, 4, "c");
    // This token stays outside the rule node, which shows that the children are put back before
    // their old neighbour.
    ParseTerminal *after = token(17, 6, ";");
    for (ParseTerminal *t : {a, b, c, after})
        list.append(t);
    ParseNoneTerminal *rule = list.adopt(40, a, c);
    ParseCursor cursor(rule, &list);
    list.breakDownRight(cursor);
    QCOMPARE(topLevel(list), (QList<ParseNode *>{a, b, c, after}));
    // The cursor is changed in place: it stood on the rule node, which has left the list, and now
    // stands on the first child.
    QCOMPARE(cursor.node, a);
    QVERIFY(!a->parent && !b->parent && !c->parent);
}

void TestParseTree::breakDownLeftDescendsToFirstToken()
{
    Classes classes;
    ParseNodeList list(&classes);
    const NestedTree tree(list);
    ParseCursor cursor(tree.outer, &list);
    // Breaking up the outer node brings the inner one to the front, so that is broken up too,
    // until the cursor stands on a token.
    list.breakDownLeft(cursor);
    QCOMPARE(topLevel(list), (QList<ParseNode *>{tree.a, tree.b, tree.c}));
    QCOMPARE(cursor.node, tree.a);
}

void TestParseTree::shiftedRuleNodeGivesChildrenTheShift()
{
    Classes classes;
    ParseNodeList list(&classes);
    const NestedTree tree(list);
    // A shift is kept at the rule node it is given to, and the tokens below keep their stored
    // starts. Their positions add the shifts of their ancestors: a is at 0 + 7 + 3 = 10, c at 4 +
    // 7 = 11.
    tree.outer->shift(7);
    tree.inner->shift(3);
    QCOMPARE(tree.outer->position(0), 7);
    QCOMPARE(tree.a->position(tree.a->ancestorShift()), 10);
    QCOMPARE(tree.c->position(tree.c->ancestorShift()), 11);
    // Dissolving the ancestors has to move their shifts into the children's starts, or the shifts
    // would be lost with the nodes. For b that is 2 + 10 = 12.
    list.dissolveAncestors(tree.a);
    QCOMPARE(topLevel(list), (QList<ParseNode *>{tree.a, tree.b, tree.c}));
    QCOMPARE(tree.a->start, 10);
    QCOMPARE(tree.b->start, 12);
    QCOMPARE(tree.c->start, 11);  // c was outside the inner node's own shift
}

void TestParseTree::deletingSubtreeNotifiesEachDefinitionOnceFirst()
{
    Classes classes;
    // Declared outside the block because the list calls it while being destroyed, and its records
    // are read after that.
    RemovalRecorder recorder;
    {
        ParseNodeList list(&classes);
        QList<ParseTerminal *> tokens;
        for (int i = 0; i < 4; ++i) {
            tokens.append(token(14, 2 * i, "x"));
            list.append(tokens.last());
        }
        ParseNoneTerminal *first = list.adopt(43, tokens[0], tokens[1]);
        ParseNoneTerminal *second = list.adopt(44, tokens[2], tokens[3]);
        list.setRemovalListener(&recorder);
        first->notifiesRemoval = true;
        second->notifiesRemoval = true;
        // The flag is not set on this outer node, so kind 29 is absent from the expected removals.
        list.adopt(29, first, second);
    }  // the list deletes the subtree
    QCOMPARE(recorder.removed, (QList<int>{43, 44}));
    QCOMPARE(recorder.childrenPresent, (QList<bool>{true, true}));
}

void TestParseTree::deepTreeIsDeletedWithoutRecursion()
{
    Classes classes;
    ParseNodeList list(&classes);
    for (int i = 0; i < 1000000; ++i)
        list.append(token(14, i, "x"));
    // A run may be a single node: first and last are the same here.
    ParseNode *chain = list.adopt(40, list.head()->next, list.head()->next);
    // Each round wraps the tree so far and the next token in a new rule node, so the depth grows
    // by one per token. Deleting such a tree by recursion could exhaust the stack.
    while (chain->next != list.tail())
        chain = list.adopt(40, chain, chain->next);
    QCOMPARE(chain->end, 1000000);
    QCOMPARE(static_cast<ParseNoneTerminal *>(chain)->firstTerminal()->start, 0);
}  // the list deletes the million-deep tree

void TestParseTree::whiteSpaceInsertReplacesNoToken()
{
    SourceAnalysis source(QStringLiteral("x.c"));
    source.edit(0, 0, QStringLiteral("a  b"));
    ParseNode *a = source.nodes().head()->next;
    ParseNode *b = a->next;
    // Position 2 touches neither token, as a ends at 1 and b starts at 3. Both nodes stay, and b
    // merely moves to 4.
    source.edit(2, 0, QStringLiteral(" "));
    QCOMPARE(source.nodes().head()->next, a);
    QCOMPARE(a->next, b);
    QCOMPARE(storedTokens(source), (QStringList{"14@0-1:a", "14@4-5:b"}));
}

void TestParseTree::typingAfterIdentifierReplacesIt()
{
    SourceAnalysis source(QStringLiteral("x.c"));
    source.edit(0, 0, QStringLiteral("ab cd"));
    ParseNode *cd = source.nodes().head()->next->next;
    // The edit touches the end of "ab", so that token is scanned anew as "abx", while cd keeps its
    // node and moves from 3 to 4.
    source.edit(2, 0, QStringLiteral("x"));
    QCOMPARE(storedTokens(source), (QStringList{"14@0-3:abx", "14@4-6:cd"}));
    QCOMPARE(source.nodes().head()->next->next, cd);
}

void TestParseTree::typingBeforeToken_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("oldTokenKept");
    QTest::addColumn<QStringList>("expected");
    // A token is written as kind@start-end:text. Here "bc" moves from 2 to 3 but stays the same
    // token, whereas an "x" in front of it makes a new one.
    QTest::newRow("token of its own") << "(" << true << QStringList{"14@0-1:a", "22@2-3:(", "14@3-5:bc", "14@6-7:d"};
    QTest::newRow("joining the token") << "x" << false << QStringList{"14@0-1:a", "14@2-5:xbc", "14@6-7:d"};
}

void TestParseTree::typingBeforeToken()
{
    QFETCH(QString, typed);
    QFETCH(bool, oldTokenKept);
    QFETCH(QStringList, expected);
    SourceAnalysis source(QStringLiteral("x.c"));
    source.edit(0, 0, QStringLiteral("a bc d"));
    ParseNode *bc = source.nodes().head()->next->next;
    ParseNode *d = bc->next;
    source.edit(2, 0, typed);
    QCOMPARE(storedTokens(source), expected);
    bool found = false;
    // Looks for the old node by address alone, since bc must not be dereferenced if the edit
    // removed it.
    for (ParseNode *n = source.nodes().head(); n; n = n->next)
        found = found || n == bc;
    QCOMPARE(found, oldTokenKept);
    QCOMPARE(source.nodes().tail()->previous, d);
}

// Each thread makes its nodes in blocks of its own; those of a thread that
// ended go to the next ones. Two threads that parse at once, after one ended
// with a large tree, each get the tree a parse on this thread gives.
void TestParseTree::threadsParseApartInBlocksLeftByAnEndedOne()
{
    const auto textOf = [](int functions, const char *name) {
        QString text;
        for (int i = 0; i < functions; ++i)
            text += QStringLiteral("int %1%2(int a) { return g(a, %2) + 1; }\n").arg(QLatin1String(name)).arg(i);
        return text;
    };
    // The analysis lives and dies on the calling thread, and only the text of its tree leaves it.
    const auto treeOf = [](const QString &text) {
        SourceAnalysis source(QStringLiteral("x.c"));
        source.edit(0, 0, text);
        source.parse();
        return treeText(source.nodes());
    };
    // Joined at once, so this thread has ended before the next two start. Its 20000 functions make
    // a larger tree than the 3000 in each of theirs.
    std::thread([&] { treeOf(textOf(20000, "first")); }).join();
    const QString left = textOf(3000, "left");
    const QString right = textOf(3000, "right");
    QString leftTree;
    QString rightTree;
    std::thread leftThread([&] { leftTree = treeOf(left); });
    std::thread rightThread([&] { rightTree = treeOf(right); });
    // Each result is written by one thread and read only after both joins, so no lock is needed.
    leftThread.join();
    rightThread.join();
    QCOMPARE(leftTree, treeOf(left));
    QCOMPARE(rightTree, treeOf(right));
}

QTEST_GUILESS_MAIN(TestParseTree)
#include "tst_parsetree.moc"
