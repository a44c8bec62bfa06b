/*
 * Feeds C texts to a SourceAnalysis through edit(), calls parse() and checks the tree, the error
 * position and the function definitions reported. Most tests then edit the same source and parse
 * again, to see that untouched definitions keep their nodes while touched ones are reported as
 * removed by the edit and as added by the next parse. FunctionLog records these reports in order,
 * and LiveFunctions holds the names currently defined; both attach to the parser before the first
 * parse. The last tests ask statementWith() for the place of a statement that holds given words.
 */
#include "editor/CParser.h"
#include "editor/SourceAnalysis.h"
#include "TestSupport.h"

#include <QtTest>

namespace {

// Pre-order list of "kind/children" of the rule nodes of the given kinds.
QStringList shapes(ParseNodeList &list, const QList<int> &kinds)
{
    // The walk uses the next and parent links and no recursion, so a deeply nested tree costs no
    // stack. It runs from behind the list's head to its tail.
    QStringList out;
    ParseNode *node = list.head()->next;
    while (node && node != list.tail()) {
        if (!node->isTerminal()) {
            auto *rule = static_cast<ParseNoneTerminal *>(node);
            if (kinds.contains(rule->kind)) {
                // Only direct children count, terminals included, so the number tells which form
                // of a rule was used.
                int children = 0;
                for (ParseNode *c = rule->firstChild; c; c = c->next)
                    ++children;
                out.append(QStringLiteral("%1/%2").arg(rule->kind).arg(children));
            }
            // Going down right after the node was noted puts an outer construct before the ones
            // inside it.
            node = rule->firstChild;
            continue;
        }
        // A last child has no next node, so climb to the nearest ancestor that has one. That
        // subtree is finished by then.
        while (!node->next && node->parent)
            node = node->parent;
        node = node->next;
    }
    return out;
}

// A non-terminal's symbol number, by its name in the generated tables.
int symbol(const char *name)
{
    // The spelling table holds the terminals first, so the search starts behind them and a
    // terminal spelled the same cannot be found by mistake.
    const int count = CParser_grammar::TERMINAL_COUNT + CParser_grammar::NON_TERMINAL_COUNT;
    for (int i = CParser_grammar::TERMINAL_COUNT; i < count; ++i)
        if (qstrcmp(CParser_grammar::spell[i], name) == 0)
            return i;
    // No rule has this number, so a test that relies on a name missing from the tables finds no
    // nodes and fails.
    return -1;
}

// Looked up by name because the numbers come from the generated tables and may change with the
// grammar.
const int SelectionStatement = symbol("selection_statement");
const int LabeledStatement = symbol("labeled_statement");

}  // namespace

// The slots cover three areas: what the grammar accepts and reports, what a second parse keeps
// after an edit, and the search for statements. Each test builds its own SourceAnalysis, so none
// depends on another having run.
class TestCParser : public QObject
{
    Q_OBJECT
private slots:
    void grammar_data();
    void grammar();
    void elseBelongsToNearestIf();
    void labelIsALabeledStatement();
    void syntaxErrorPosition();
    void unchangedTreeIsShiftedWhole();
    void editInsideMiddleFunction();
    void renamingFunction();
    void reusedDefinitionTextFollowsShifts();
    void deletingWholeFunction();
    void typingAfterLastFunction();
    void syntaxErrorBeforeFunction();
    void unclosedCommentAfterReusableSubtree();
    void commentOpenerRemovesContainedDefinitions();
    void millionTermInitializer();
    void definitionsReportedAtDestruction();
    void statementWith_data();
    void statementWith();
    void statementWithInALongRunOfWords();
};

// A functions entry is a definition's name, a colon and its calls as callee/first argument, parted
// by commas. Calls without arguments are left out. The argument is cut at the first comma or
// parenthesis, even one inside a string: p("a)b", 'c') gives p/"a. The entries may be filled
// although accepted is false, since definitions around an error are still reported.
void TestCParser::grammar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("functions");

    QTest::newRow("call with arguments") << "int main(void) { foo(a, b); }" << true << QStringList{"main:foo/a"};
    QTest::newRow("no parameters") << "void f() { }" << true << QStringList{"f:"};
    QTest::newRow("empty argument list gives no pair") << "void f() { h(); }" << true << QStringList{"f:"};
    // The inner call is complete first, so g/x comes before f/g. The argument of f is g(x), cut at
    // its parenthesis to g.
    QTest::newRow("nested calls, inner first") << "void f() { send(hub, &packet); x = f(g(x)); }" << true
        << QStringList{"f:send/hub,g/x,f/g"};
    QTest::newRow("calls in nested statements")
        << "void f() { if (a(1)) { while (b(2)) c(3); } else d(4); }" << true
        << QStringList{"f:a/1,b/2,c/3,d/4"};
    // Only a body makes a definition, so prototypes and plain declarations expect an empty list.
    QTest::newRow("prototype is no definition") << "int f(int a);" << true << QStringList{};
    QTest::newRow("typedef struct") << "typedef struct { int a; } T;" << true << QStringList{};
    QTest::newRow("initializer") << "int x = { 1, 2 };" << true << QStringList{};
    QTest::newRow("array") << "int a[10];" << true << QStringList{};
    QTest::newRow("pointer") << "char *p;" << true << QStringList{};
    QTest::newRow("enum and struct before a definition")
        << "enum E { A, B }; struct S { int a; char b; }; static int g(struct S *s) { return s->a; }" << true
        << QStringList{"g:"};
    QTest::newRow("preprocessor lines between definitions")
        << "#include <a.h>\nvoid f() { x(1); }\n#define Y 1\nvoid g() { }\n#endif\n" << true
        << QStringList{"f:x/1", "g:"};
    QTest::newRow("statements") << "void f() { do x; while (y); for (;;) ; for (i = 0; i < n; i++) g(i); "
                                   "switch (x) { case 1: break; default: ; } lab: goto lab; return; }"
        << true << QStringList{"f:g/i"};
    QTest::newRow("comments and strings") << "/* c */ void f() { p(\"a)b\", 'c'); } // d" << true
        << QStringList{"f:p/\"a"};
    QTest::newRow("empty file") << "" << true << QStringList{};
    QTest::newRow("only comments and blanks") << "/* a */\n// b\n  \n" << true << QStringList{};
    QTest::newRow("definition without a return type") << "main() { }" << true << QStringList{"main:"};
    QTest::newRow("variadic parameters") << "void a() { } int f(int n, ...) { } void g() { }"
        << true << QStringList{"a:", "f:", "g:"};
    QTest::newRow("K&R definition") << "void a() { } int f(x, y) int x; char *y; { g(x); } void h() { }" << true
        << QStringList{"a:", "f:g/x", "h:"};
    QTest::newRow("prototype with words after it, then a definition")
        << "void a(void) NORETURN; int x; void b(void) __attribute__((cold)); int c(void) { d(1); }" << true
        << QStringList{"c:d/1"};
    // The braces of the linkage block stand between directives, yet f inside them is reported like
    // any definition at the top level.
    QTest::newRow("linkage block") << "#ifdef __cplusplus\nextern \"C\" {\n#endif\nvoid f() { }\n"
                                      "#ifdef __cplusplus\n}\n#endif\n" << true << QStringList{"f:"};
    QTest::newRow("nested initializer braces") << "int m[2][2] = {{1, 2}, {3, 4}}; struct s v = { .a = {1}, [2] = 3 };\n"
                                                  "void f() { struct p q = {{0}}; }" << true << QStringList{"f:"};
    QTest::newRow("case labels that are expressions")
        << "void f() { switch (x) { case -1: a(); case 'a' + 1: case A ... B: break; default: ; } }" << true
        << QStringList{"f:"};
    QTest::newRow("macro heading a statement") << "void f() { LIST_FOREACH(q, h) { g(q); } done: }" << true
        << QStringList{"f:LIST_FOREACH/q,g/q"};
    QTest::newRow("compound literal") << "void f() { p = (struct p){1, 2}; q = x + (T){ .x = g(3) }; }" << true
        << QStringList{"f:g/3"};
    // The lexer folds the #else branch into one preprocessor token, so just one opening brace
    // reaches the grammar and the single closing brace matches it.
    QTest::newRow("both branches of a conditional open the body")
        << "#if A\nint f(int a) {\n#else\nint f(int a, int b) {\n#endif\n  return g(a);\n}\nvoid h() { }\n" << true
        << QStringList{"f:g/a", "h:"};
    // The lexer takes everything from #if 0 to #else as one token, so old is not seen as a
    // definition.
    QTest::newRow("if 0 is not read") << "#if 0\nvoid old() { }\n#else\nvoid now() { }\n#endif\n" << true
        << QStringList{"now:"};
    QTest::newRow("comment opened on a directive line")
        << "#define X 1 /* runs on\n   to here ) */\nvoid f() { }\n" << true << QStringList{"f:"};
    // The name reported is the macro's, TRANS, and not the word in its parentheses.
    QTest::newRow("name made by a macro") << "void TRANS(Close) (int fd) { close(fd); }" << true
        << QStringList{"TRANS:close/fd"};
    QTest::newRow("statements and braces as macro arguments")
        << "void f() { TESTONLY(x = 1;); condmove(L, {}, {}); if MBTEST(c == 1) g(c); }" << true
        << QStringList{"f:TESTONLY/x = 1;,condmove/L,g/c"};
    // Each macro call stands directly before a statement, a case label or a closing brace, with no
    // semicolon to part them. The calls are still reported in the order of the text, and z shows
    // that the body of f was closed at the right brace.
    QTest::newRow("macros used as statements without a semicolon")
        << "void f() {\n  IOTRACE((\"x\")) if (a) g(1);\n  TRACE(n) while (b) h(2);\n"
           "  switch (c) { case 1: x = 1; FALLTHROUGH case 2: k(3); }\n  if (d) { LOCK(m) }\n  { UNUSED(n) }\n}\n"
           "void z() { }\n"
        << true << QStringList{"f:IOTRACE/\"x\",g/1,TRACE/n,h/2,k/3,LOCK/m,UNUSED/n", "z:"};
    // The cut at the first parenthesis applies to statements as well: the first argument becomes
    // if, and the second runs on over its semicolon to x = 1; while.
    QTest::newRow("statements as a macro's argument")
        << "void f() { TESTONLY( if (n >= 0) n++; ) ONLY( x = 1; while (y) z(y); ) }" << true
        << QStringList{"f:TESTONLY/if,z/y,ONLY/x = 1; while"};
    QTest::newRow("statement expression") << "void f() { x = ({ int y = g(1); y; }); }" << true
        << QStringList{"f:g/1"};
    // The one closing brace ends the if block, so the body of f stays open and no definition is
    // reported.
    QTest::newRow("unbalanced brace") << "void f() { if (x) { }" << false << QStringList{};
    // Only b, which holds the error, is lost. The definition before it and the one after it are
    // both reported.
    QTest::newRow("syntax error, then definitions after it")
        << "void a() { }\nint b() { x = ) ; }\nvoid c() { d(1); }\n" << false << QStringList{"a:", "c:d/1"};
    QTest::newRow("error in a declaration, then a definition")
        << "int x = ( ;\nstatic int f(void)\n{\n  return 0;\n}\n" << false << QStringList{"f:"};
}

void TestCParser::grammar()
{
    checkGrammarRow(QStringLiteral("t.c"));
}

// The outer if comes first in the list, so the order shows which of them took the else. Had the
// outer one taken it, the counts would be 7 and then 5.
void TestCParser::elseBelongsToNearestIf()
{
    SourceAnalysis source(QStringLiteral("t.c"));
    // The arguments of edit() are a position, the number of characters to remove there and the
    // text to insert. A new source is empty, so inserting at 0 loads the whole text.
    source.edit(0, 0, QStringLiteral("void f() { if (x) if (y) a; else b; }"));
    QVERIFY(source.parse());
    // The outer if has five symbols (no else), the inner one seven.
    QCOMPARE(shapes(source.nodes(), {SelectionStatement}),
             (QStringList{QStringLiteral("%1/5").arg(SelectionStatement), QStringLiteral("%1/7").arg(SelectionStatement)}));
}

void TestCParser::labelIsALabeledStatement()
{
    SourceAnalysis source(QStringLiteral("t.c"));
    source.edit(0, 0, QStringLiteral("void f() { lab: x; }"));
    QVERIFY(source.parse());
    // The three children are the label's name, the colon and the statement x; behind it.
    QCOMPARE(shapes(source.nodes(), {LabeledStatement}), QStringList{QStringLiteral("%1/3").arg(LabeledStatement)});
}

void TestCParser::syntaxErrorPosition()
{
    SourceAnalysis source(QStringLiteral("t.c"));
    source.edit(0, 0, QStringLiteral("void f() { }\nvoid g() { ) }"));
    QVERIFY(!source.parse());
    // The stray parenthesis is at 24. The last one is searched for because f() and g() have
    // closing parentheses before it.
    QCOMPARE(source.parser()->errorPosition(), source.text().lastIndexOf(QLatin1Char(')')));
}

// A second parse without an edit between must report nothing and leave the same tree.
void TestCParser::unchangedTreeIsShiftedWhole()
{
    SourceAnalysis source(QStringLiteral("t.c"));
    FunctionLog log(source.parser());
    source.edit(0, 0, QStringLiteral("void f() { a(); }\nvoid g() { b(); }\n"));
    QVERIFY(source.parse());
    // take() returns the events so far and empties the log, so what follows sees only the reports
    // of the second parse.
    log.take();
    const QString tree = treeText(source.nodes());
    QVERIFY(source.parse());
    QVERIFY(log.take().isEmpty());
    QCOMPARE(treeText(source.nodes()), tree);
}

void TestCParser::editInsideMiddleFunction()
{
    SourceAnalysis source(QStringLiteral("t.c"));
    FunctionLog log(source.parser());
    source.edit(0, 0, QStringLiteral("void f() { a(1); }\nvoid g() { b(2); c(3); }\nvoid h() { d(4); }\n"));
    QVERIFY(source.parse());
    // Copied before take(), which empties this list too. The nodes of f and h are needed further
    // down.
    const QList<FunctionDefinitionInfo> first = log.added;
    log.take();
    source.edit(source.text().indexOf(QLatin1String("c(3)")), 0, QStringLiteral("x(9); "));
    // The edit itself reports the removal, before any parse. Until the next parse g is thus
    // unknown, while f and h stay.
    QCOMPARE(log.take(), QStringList{"-g"});
    QVERIFY(source.parse());
    QCOMPARE(log.events, QStringList{"+g"});
    QCOMPARE(describe(log.added), QStringList{"g:b/2,x/9,c/3"});
    QCOMPARE(definitionsInTree(source.nodes(), source.parser()), (QStringList{"f", "g", "h"}));
    // f and h keep their nodes.
    QStringList kept;
    // Climb from the old nodes of f and h to the ancestor without a parent. It must be the top
    // node of the new tree, which holds only if both were taken over and not built again.
    for (ParseNode *n : {first[0].node, first[2].node}) {
        for (ParseNode *p = n; p; p = p->parent)
            if (!p->parent)
                kept.append(p == source.nodes().head()->next ? "in tree" : "elsewhere");
    }
    QCOMPARE(kept, (QStringList{"in tree", "in tree"}));
}

// A definition that is re-used keeps its node although its text has moved, so text and name read
// through the node must follow the move.
void TestCParser::reusedDefinitionTextFollowsShifts()
{
    SourceAnalysis source(QStringLiteral("t.c"));
    FunctionLog log(source.parser());
    const QString last = QStringLiteral("void h(int a) { d(a, 4); }");
    source.edit(0, 0, QStringLiteral("void f() { a(1); }\nvoid g() { b(2); }\n") + last);
    QVERIFY(source.parse());
    // Fetched before take() empties the list.
    ParseNode *h = log.added.last().node;
    log.take();
    // Seven characters go in before a(1), so g and h both move by seven. Only f is reported again
    // below, which means that h still has its old node.
    source.edit(source.text().indexOf(QLatin1String("a(1)")), 0, QStringLiteral("x = 1; "));
    QVERIFY(source.parse());
    QCOMPARE(log.take(), (QStringList{"-f", "+f"}));
    QCOMPARE(source.parser()->nodeText(h), last);
    QCOMPARE(source.parser()->functionName(h), QStringLiteral("h"));
}

void TestCParser::renamingFunction()
{
    SourceAnalysis source(QStringLiteral("t.c"));
    FunctionLog log(source.parser());
    source.edit(0, 0, QStringLiteral("void f() { }\nvoid old() { }\n"));
    QVERIFY(source.parse());
    log.take();
    // Three characters are replaced by five, so a change of length inside the name is covered as
    // well.
    source.edit(source.text().indexOf(QLatin1String("old")), 3, QStringLiteral("fresh"));
    QCOMPARE(log.take(), QStringList{"-old"});
    QVERIFY(source.parse());
    QCOMPARE(log.take(), QStringList{"+fresh"});
}

void TestCParser::deletingWholeFunction()
{
    SourceAnalysis source(QStringLiteral("t.c"));
    FunctionLog log(source.parser());
    // The line feed belongs to the deleted piece, so f and h end up on neighbouring lines with
    // nothing left over between them.
    const QString middle = QStringLiteral("void g() { b(); }\n");
    source.edit(0, 0, QStringLiteral("void f() { a(); }\n") + middle + QStringLiteral("void h() { c(); }\n"));
    QVERIFY(source.parse());
    log.take();
    source.edit(source.text().indexOf(middle), middle.size(), QString());
    QCOMPARE(log.take(), QStringList{"-g"});
    QVERIFY(source.parse());
    QVERIFY(log.take().isEmpty());  // f and h are re-used
}

// An edit that touches the end of the last definition gives it up, although its own text stays the
// same, and the next parse reports it again. The definition of f is not affected.
void TestCParser::typingAfterLastFunction()
{
    SourceAnalysis source(QStringLiteral("t.c"));
    FunctionLog log(source.parser());
    source.edit(0, 0, QStringLiteral("void f() { }\nvoid g() { }"));
    QVERIFY(source.parse());
    log.take();
    source.edit(source.text().size(), 0, QStringLiteral("\n"));
    QCOMPARE(log.take(), QStringList{"-g"});
    QVERIFY(source.parse());
    QCOMPARE(log.take(), QStringList{"+g"});
}

void TestCParser::syntaxErrorBeforeFunction()
{
    SourceAnalysis source(QStringLiteral("t.c"));
    // Two parses, one of them failing, lie between the first and the last check. What counts here
    // is which definitions are known at each point, not the order of the reports.
    LiveFunctions live(source.parser());
    source.edit(0, 0, QStringLiteral("void f() { }\nvoid g() { x; }\nvoid h() { }\n"));
    QVERIFY(source.parse());
    const int inG = source.text().indexOf(QLatin1String("x;"));
    source.edit(inG, 0, QStringLiteral(")"));
    QVERIFY(!source.parse());
    // The error costs only g, the definition it lies in; h behind it remains known.
    QCOMPARE(live.sorted(), (QStringList{"f", "h"}));
    // Taking the parenthesis out again brings the first text back, and g must return with it.
    source.edit(inG, 1, QString());
    QVERIFY(source.parse());
    QCOMPARE(live.sorted(), (QStringList{"f", "g", "h"}));
    QVERIFY(live.errors.isEmpty());
    // The tree gives the definitions in the order of the text. It can be compared with the sorted
    // names because f, g and h also stand in alphabetical order.
    QCOMPARE(definitionsInTree(source.nodes(), source.parser()), live.sorted());
}

void TestCParser::unclosedCommentAfterReusableSubtree()
{
    // The expression node before the preprocessor line needs no lookahead;
    // the comment leaves it as the only input before the end, where it cannot
    // end the text: the parse that re-uses it fails as a fresh parse does,
    // with the same tree and the same error.
    const QString text = QStringLiteral("enum { a }\n#y\n/*;");
    SourceAnalysis source(QStringLiteral("t.c"));
    source.edit(0, 0, QStringLiteral("enum { a }\n#y\n;"));
    QVERIFY(source.parse());
    source.edit(source.text().indexOf(QLatin1Char(';')), 0, QStringLiteral("/*"));
    QCOMPARE(source.text(), text);
    QVERIFY(!source.parse());

    // A source that has seen no edit but the loading of the same text serves as the measure for
    // the re-used tree.
    SourceAnalysis fresh(QStringLiteral("t.c"));
    fresh.edit(0, 0, text);
    QVERIFY(!fresh.parse());
    QCOMPARE(treeText(source.nodes()), treeText(fresh.nodes()));
    QCOMPARE(source.parser()->errorPosition(), fresh.parser()->errorPosition());
}

void TestCParser::commentOpenerRemovesContainedDefinitions()
{
    SourceAnalysis source(QStringLiteral("t.c"));
    LiveFunctions live(source.parser());
    source.edit(0, 0, QStringLiteral("void f() { }\nvoid g() { }\nvoid h() { }\n"));
    QVERIFY(source.parse());
    source.edit(source.text().indexOf(QLatin1String("void g")), 0, QStringLiteral("/*"));
    // The unclosed comment swallows g and h, and the edit reports both as gone before any parse.
    QCOMPARE(live.sorted(), QStringList{"f"});
    // The six left are those of f: void, f, two parentheses and two braces. Blanks, line feeds and
    // the comment are not among them.
    QCOMPARE(storedTokens(source).size(), 6);
    QVERIFY(source.parse());
    QCOMPARE(live.sorted(), QStringList{"f"});
}

// Anything that recurses once per term would go a million calls deep here, both in the first parse
// and in the one after the edit.
void TestCParser::millionTermInitializer()
{
    QString text = QStringLiteral("int a[] = { 0");
    // The text grows to just over two million characters; reserving the room first spares repeated
    // copying.
    text.reserve(3000000);
    // The 0 is already there, so 999999 further terms make a million.
    for (int i = 1; i < 1000000; ++i)
        text += QStringLiteral(",1");
    text += QStringLiteral(" };\nvoid f() { g(a); }\n");
    SourceAnalysis source(QStringLiteral("t.c"));
    FunctionLog log(source.parser());
    source.edit(0, 0, text);
    QVERIFY(source.parse());
    QCOMPARE(describe(log.added), QStringList{"f:g/a"});
    // Position 12 is just before the 0, so nearly the whole list lies behind the edit and has to
    // be taken over or parsed again.
    source.edit(12, 0, QStringLiteral(" "));
    QVERIFY(source.parse());
}

void TestCParser::definitionsReportedAtDestruction()
{
    // Declared outside the block because the parser still writes to it while the source is being
    // destroyed at the block's end.
    QStringList removed;
    {
        SourceAnalysis source(QStringLiteral("t.c"));
        QObject::connect(source.parser(), &FlowParser::functionRemoved,
                         [&removed](const QString &name) { removed.append(name); });
        source.edit(0, 0, QStringLiteral("void f() { }\nvoid g() { }\n"));
        QVERIFY(source.parse());
    }
    // Nothing was edited after the parse, so both reports come from the destruction, in the order
    // of the text.
    QCOMPARE(removed, (QStringList{"f", "g"}));
}

void TestCParser::statementWith_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words");
    // The text from the statement found to the end of its line; null for none.
    QTest::addColumn<QString>("statement");
    // The body holds two statements, and the name f stands only in front of it. Rows that share
    // this text differ just in the words they look for.
    const QString loop = "void f(void)\n{\n    a();\n    for (;;) {\n    }\n}\n";
    QTest::newRow("a loop of the body") << loop << "for" << "for (;;) {";
    QTest::newRow("several words") << loop << "for (;;)" << "for (;;) {";
    QTest::newRow("a statement by a word inside it") << loop << "a" << "a();";
    // Words must match whole: fo does not find for, and in the next row for does not find forever.
    QTest::newRow("a piece of a word") << loop << "fo" << QString();
    QTest::newRow("the start of a longer word") << "void f(void)\n{\n    forever();\n}\n" << "for" << QString();
    QTest::newRow("not in the body") << loop << "f" << QString();
    QTest::newRow("the body's braces") << loop << "{" << QString();
    QTest::newRow("absent") << loop << "while" << QString();
    QTest::newRow("empty words") << loop << "" << QString();
    // Words in comments do not count, but the search goes on behind them and finds the loop.
    QTest::newRow("in a comment, then in code")
        << "void f(void)\n{\n    /* wait for it */\n    for (;;) ;\n}\n" << "for" << "for (;;) ;";
    QTest::newRow("only in a comment") << "void f(void)\n{\n    // for ever\n    while (1) ;\n}\n" << "for" << QString();
    QTest::newRow("only in a string") << "void f(void)\n{\n    g(\"for\");\n    while (1) ;\n}\n" << "for" << QString();
    QTest::newRow("only in a preprocessor line")
        << "void f(void)\n{\n#if for\n    while (1) ;\n#endif\n}\n" << "for" << QString();
    // The words must follow each other directly in the code, so a comment between them prevents
    // the match.
    QTest::newRow("a comment between the words") << "void f(void)\n{\n    for /* x */ (;;) ;\n}\n" << "for (;;)"
                                                 << QString();
    QTest::newRow("nested in a loop's block")
        << "void f(void)\n{\n    while (1) {\n        g();\n        for (;;) ;\n    }\n}\n" << "for" << "for (;;) ;";
    // The loop is the body of the if and not a member of a sequence, so no statement could go
    // before it without changing what the if governs. The whole if is found instead.
    QTest::newRow("the body of an if, whose statement holds it")
        << "void f(void)\n{\n    if (x)\n        for (;;) ;\n}\n" << "for" << "if (x)";
    QTest::newRow("the while of a do") << "void f(void)\n{\n    do {\n    } while (1);\n}\n" << "while" << "do {";
    QTest::newRow("after a case label")
        << "void f(void)\n{\n    switch (x) {\n    case 1:\n        for (;;) ;\n    }\n}\n" << "for" << "for (;;) ;";
    QTest::newRow("the only statement of a block") << "void f(void) { for (;;) ; }" << "for" << "for (;;) ; }";
    // A macro name alone before the closing brace is accepted by the parser but is no statement,
    // so the search finds none.
    QTest::newRow("in a trailing macro of a block, no statement") << "void f(void) { FOREVER }" << "FOREVER"
                                                                   << QString();
    // Two things are called f here, but only the one with a body is a definition, and the b inside
    // it must be found.
    QTest::newRow("the definition after a prototype")
        << "void f(void);\nvoid g(void) { for (;;) ; }\nvoid f(void)\n{\n    b();\n}\n" << "b" << "b();";
}

// Where a statement may go before the one that holds some words of a
// definition's body: the innermost statement of a sequence that holds them.
void TestCParser::statementWith()
{
    QFETCH(QString, text);
    QFETCH(QString, words);
    QFETCH(QString, statement);
    SourceAnalysis source(QStringLiteral("t.c"));
    FunctionLog log(source.parser());
    source.edit(0, 0, text);
    QVERIFY(source.parse());
    ParseNoneTerminal *definition = nullptr;
    // Definitions are told apart by name only, so each row needs a definition called f.
    for (const FunctionDefinitionInfo &function : qAsConst(log.added)) {
        if (function.name == QLatin1String("f"))
            definition = static_cast<ParseNoneTerminal *>(function.node);
    }
    QVERIFY(definition);
    const int found = source.parser()->statementWith(definition, words);
    // Null marks a row where nothing must be found. An empty statement would not be null and would
    // go on to the checks below.
    if (statement.isNull()) {
        QCOMPARE(found, -1);
        return;
    }
    QVERIFY(found >= 0);
    // Without a line feed behind the statement lineEnd is -1, and mid() with a length of -1 runs
    // to the end of the text, as in the row with the body on one line.
    const int lineEnd = text.indexOf(QLatin1Char('\n'), found);
    QCOMPARE(text.mid(found, lineEnd < 0 ? -1 : lineEnd - found), statement);
}

// A run of words nests one rule node per word: the search walks it without
// a walk as deep as the run, and finds the words after it.
void TestCParser::statementWithInALongRunOfWords()
{
    QString text = QStringLiteral("void f(void)\n{\n    x =");
    // The grammar takes 200000 words in a row as one expression, which is what makes the tree so
    // deep.
    for (int i = 0; i < 200000; ++i)
        text += QStringLiteral(" a");
    text += QStringLiteral(";\n    for (;;) ;\n}\n");
    SourceAnalysis source(QStringLiteral("t.c"));
    FunctionLog log(source.parser());
    source.edit(0, 0, text);
    QVERIFY(source.parse());
    QCOMPARE(log.added.size(), 1);
    const int found = source.parser()->statementWith(static_cast<ParseNoneTerminal *>(log.added.first().node),
                                                     QStringLiteral("for"));
    // The loop is the only place with these letters. The cast gives both sides of the comparison
    // the same type, as QCOMPARE requires.
    QCOMPARE(found, int(text.lastIndexOf(QLatin1String("for"))));
}

// No window system is needed here either; the generated moc code follows because the test class
// has no header.
QTEST_GUILESS_MAIN(TestCParser)
#include "tst_cparser.moc"
