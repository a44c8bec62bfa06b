/*
 * Drives AdaParser through SourceAnalysis: a test puts text in with edit(), calls parse(), and
 * looks at the verdict, the functions reported by signal, or the trace file. Logs are connected
 * before the first edit, since reports are sent as they happen and cannot be asked for later. The
 * tests on statement gaps take the definition node from such a report and hand it back to the
 * parser while the source is still unchanged. Around each test, init() and cleanup() set the
 * working directory and the environment variable that turns the trace on.
 */
#include "editor/AdaParser.h"
#include "editor/SourceAnalysis.h"
#include "TestSupport.h"

#include <QtTest>

namespace {

// Used by the row "statements" of grammar_data(). Only Foo.Bar (X) and Io.Put (I) count as calls
// there, each giving two pairs, one for the prefix and one for the argument; the parentheses of
// the array bounds give none.
const char *const statements =
    "procedure P (A, B : in out Integer) is\n"
    "   X : Integer := 5;\n"
    "   T : array (1 .. 10) of Integer;\n"
    "begin\n"
    "   if A then X := 1; elsif B then X := 2; else X := 3; end if;\n"
    "   case X is when A => null; when others => Foo.Bar (X); end case;\n"
    "   for I in 1 .. 10 loop X := Io.Put (I); end loop;\n"
    "   while X loop null; end loop;\n"
    "   declare Y : Integer; begin null; end;\n"
    "   goto L;\n"
    "   return;\n"
    "   exception when others => null;\n"
    "end P;\n";

}  // namespace

// Qt Test calls init() before and cleanup() after each test function, and for a table, around each
// row.
class TestAdaParser : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void grammar_data();
    void grammar();
    void errorPositionAndRecovery();
    void editInsideMiddleSubprogram();
    void statementGaps_data();
    void statementGaps();
    void statementGapsOfALongElsifChain();
    void firstLoop_data();
    void firstLoop();
    void traceIsOffByDefault();
    void traceRecordsEveryStep();
    void traceOfFileWithoutTokensHasOnlyHeader();

private:
    // One directory for the whole run, deleted with the test object; files left in it by one test
    // are still there for the next.
    QTemporaryDir workDir;
    // Set by init() and restored by cleanup(), so that the process has left workDir by the time it
    // is deleted.
    QString previousDir;
};

// Moves into workDir, so that a trace file with a relative name is written there and not where the
// tests were started.
void TestAdaParser::init()
{
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    // A trace left by an earlier test would make traceIsOffByDefault() fail.
    QFile::remove(QString::fromLatin1(AdaParser::traceFileName()));
    // The variable may also come from the environment the tests were started in.
    qunsetenv("KORVEL_PARSER_FLOW");
}

// Runs after a failed test as well, so a variable set by a trace test cannot reach the tests that
// follow.
void TestAdaParser::cleanup()
{
    qunsetenv("KORVEL_PARSER_FLOW");
    QDir::setCurrent(previousDir);
}

// The functions column lists each reported definition in order of report, as "name:" and then its
// calls as "operation/target". A definition without such calls is the bare "P:".
void TestAdaParser::grammar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("functions");

    // Foo (A) has no prefix, so it adds no pair although it has an argument.
    QTest::newRow("procedure with unqualified call")
        << "procedure P (A : in Integer) is X : Integer; begin Foo (A); end P;" << true << QStringList{"P:"};
    QTest::newRow("function") << "function F (B : Integer) return Integer is Y : Integer; begin return B; end F;"
        << true << QStringList{"F:"};
    // The package body itself is not reported, only the subprograms in it.
    QTest::newRow("package body with two subprograms")
        << "package body Pk is\n"
           "procedure A (X : Integer) is Y : Integer; begin null; end A;\n"
           "function B (X : Integer) return Integer is Y : Integer; begin return X; end B;\n"
           "end Pk;" << true << QStringList{"A:", "B:"};
    // The prefix is a target, and so is a first argument that is a name, as
    // a package's subprogram takes it.
    QTest::newRow("qualified calls") << "procedure P (A : in Integer) is X : Integer; begin Hub.Send (X); A.B.C (X); end P;"
        << true << QStringList{"P:Send/Hub,Send/X,B/A,C/X"};
    // An argument is a target only as a plain name: 1, F (X), X.Y and Item => X leave just R/Q for
    // their calls. L1.L1_WaitTask (L1) names the same target as prefix and argument and is listed
    // once.
    QTest::newRow("call of a package's subprogram")
        << "procedure P (A : in Integer) is begin L1.L1_PutPacket (Commands, L1.Infinite); "
           "L1.L1_PutPacket(\n  Replies); L1.L1_WaitTask (L1); Q.R (1); Q.R (F (X)); Q.R (X.Y); "
           "Q.R (Item => X); end P;"
        << true << QStringList{"P:L1_PutPacket/L1,L1_PutPacket/Commands,L1_PutPacket/L1,L1_PutPacket/Replies,"
                               "L1_WaitTask/L1,R/Q,R/Q,R/Q,R/Q"};
    QTest::newRow("with and use clauses") << "with Ada.Text_IO; use Ada.Text_IO;\n-- note\n" << true << QStringList{};
    QTest::newRow("statements") << statements << true << QStringList{"P:Bar/Foo,Bar/X,Put/Io,Put/I"};
    QTest::newRow("no parameter list") << "procedure Main is begin Put_Line (\"x\"); end Main;" << true
        << QStringList{"Main:"};
    QTest::newRow("no local declaration")
        << "procedure A (X : Integer) is Y : Integer; begin null; end A;\n"
           "procedure B (X : Integer) is begin null; end B;" << true << QStringList{"A:", "B:"};
    QTest::newRow("several arguments") << "procedure P (A : in Integer) is X : Integer; begin Hub.Send (X, 1); end P;"
        << true << QStringList{"P:Send/Hub,Send/X"};
    // The name after the arrow is no target either, and Put has no prefix, so the call adds
    // nothing.
    QTest::newRow("named argument") << "procedure P (A : in Integer) is X : Integer; begin Put (Item => X); end P;"
        << true << QStringList{"P:"};
    QTest::newRow("modes and parameter groups")
        << "procedure P (A : in out Integer; B : out Integer; C, D : Integer) is begin null; end P;" << true
        << QStringList{"P:"};
    QTest::newRow("use clause in a package body")
        << "package body Pk is\n   use Ada.Text_IO;\n   procedure A is begin Put_Line (\"a\"); end A;\nend Pk;\n"
        << true << QStringList{"A:"};
    // Inner ends before Outer does, and the reports follow that order.
    QTest::newRow("nested subprograms, inner first")
        << "procedure Outer is\n   function Inner return Integer is begin return 1; end Inner;\n"
           "begin null; end Outer;" << true << QStringList{"Inner:", "Outer:"};
    // Declared and Stub are missing from the expected list: a mere declaration and a separate stub
    // are no definitions. The null, expression, instance, renaming and abstract forms are.
    QTest::newRow("one-line definitions")
        << "package body Pk is\n   procedure N is null;\n   function E return Boolean is (F (1));\n"
           "   procedure I is new G (X);\n   procedure R renames S.T;\n"
           "   function A return Integer is abstract;\n   procedure Declared (X : Integer);\n"
           "   procedure Stub is separate;\nend Pk;\n" << true << QStringList{"N:", "E:", "I:", "R:", "A:"};
    // Only P and the body of G are reported. The entry, the task body, the generic's formal
    // procedure F and the declaration of G that comes before its body are not.
    QTest::newRow("records, tasks, protected bodies, generics")
        << "package body Pk is\n   type T is record X : Integer; case D is when A => Y : T; when others => null; "
           "end case; end record;\n   protected body PB is\n      procedure P is begin null; end P;\n"
           "      entry E when True is begin null; end E;\n   end PB;\n"
           "   task body TB is begin accept X do null; end X; select accept Y; or delay 1.0; end select; end TB;\n"
           "   generic\n      with procedure F (X : Integer);\n   procedure G;\n"
           "   procedure G is begin F (1); end G;\nend Pk;\n" << true << QStringList{"P:", "G:"};
    // Covers labels, named loops, choices with ranges, an extended return and a conditional
    // expression. None of their names or parentheses may be taken for a call, so the list is "P:".
    QTest::newRow("statements of every kind")
        << "procedure P is\nbegin\n   <<L>> if A and then B then null; elsif C or else D then null; end if;\n"
           "   Outer : for I in reverse A'Range loop exit Outer when I = 1; end loop Outer;\n"
           "   case X is when 1 .. 2 | 4 => null; when others => raise E with \"x\"; end case;\n"
           "   return R : T do R.X := (if A then 1 else 2); end return;\n"
           "exception when E : others => null;\nend P;" << true << QStringList{"P:"};
    // The parser resumes at B among A's declarations; the end of the package
    // then closes A, which is reported too.
    QTest::newRow("syntax error, then definitions after it")
        << "package body Pk is\n   procedure A is begin if X then end if; end A;\n"
           "   procedure B is begin null; end B;\nend Pk;\n" << false << QStringList{"B:", "A:"};
    QTest::newRow("only comments") << "-- a\n-- b\n" << true << QStringList{};
}

void TestAdaParser::grammar()
{
    // The row's columns are fetched in checkGrammarRow() by name, so they must keep the names and
    // types given in grammar_data().
    checkGrammarRow(QStringLiteral("t.adb"));
}

void TestAdaParser::errorPositionAndRecovery()
{
    SourceAnalysis source(QStringLiteral("t.adb"));
    LiveFunctions live(source.parser());
    source.edit(0, 0, QStringLiteral("procedure A is begin if X then end if; end A;\n"
                                     "procedure B is begin null; end B;\n"));
    // The verdict is false even though the parser recovered and went on to the end.
    QVERIFY(!source.parse());
    // The error lies at "end" right after "then"; B, after it, is still found.
    QCOMPARE(source.parser()->errorPosition(), source.text().indexOf(QLatin1String("end if")) + 2);
    // Unlike in the package row of grammar_data(), no enclosing end closes A here, so A is not
    // reported.
    QCOMPARE(live.sorted(), QStringList{"B"});
    // Supplies the statement missing after "then". A must now be reported, and B must be live
    // exactly once, so a second report of B without a removal would fail the comparison.
    source.edit(source.text().indexOf(QLatin1String("end if")), 0, QStringLiteral("null; "));
    QVERIFY(source.parse());
    QCOMPARE(live.sorted(), (QStringList{"A", "B"}));
}

void TestAdaParser::editInsideMiddleSubprogram()
{
    SourceAnalysis source(QStringLiteral("t.adb"));
    FunctionLog log(source.parser());
    source.edit(0, 0, QStringLiteral(
        "package body Pk is\n"
        "procedure A (X : Integer) is Y : Integer; begin Q.R (X); end A;\n"
        "procedure B (X : Integer) is Y : Integer; begin null; end B;\n"
        "procedure C (X : Integer) is Y : Integer; begin null; end C;\n"
        "end Pk;\n"));
    QVERIFY(source.parse());
    // Drops the reports of the first parse, so that what follows shows the effect of the edit
    // alone.
    log.take();
    // "null; end B" is searched for, not "null;", because C's body holds the same statement.
    source.edit(source.text().indexOf(QLatin1String("null; end B")), 0, QStringLiteral("S.T (Y); "));
    // The removal is reported by edit() itself, before any new parse. A and C lie outside the
    // change and must not appear.
    QCOMPARE(log.take(), QStringList{"-B"});
    QVERIFY(source.parse());
    // Reads events directly: take() would also clear log.added, which the next line needs.
    QCOMPARE(log.events, QStringList{"+B"});
    QCOMPARE(describe(log.added), QStringList{"B:T/S,T/Y"});
}

namespace {

// The non-blank run of the text that ends at `end`, or starts at `start`.
QString wordBefore(const QString &text, int end)
{
    // Stops at the first blank, so for a gap after "B (X);" the result is "(X);". With a blank
    // just before `end`, or with `end` at 0, it is empty.
    int start = end;
    while (start > 0 && !text.at(start - 1).isSpace())
        --start;
    return text.mid(start, end - start);
}

// Runs to the next blank or the end of the text, so the statement "B (X);" is shown as "B" and
// "A;" keeps its semicolon.
QString wordAt(const QString &text, int start)
{
    int end = start;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return text.mid(start, end - start);
}

} // namespace

void TestAdaParser::statementGaps_data()
{
    QTest::addColumn<QString>("text");
    // Each gap, in the order of the text, as "word before|word after
    // @neighbour", "*" marking the last of the body's own sequence.
    QTest::addColumn<QStringList>("gaps");
    // Two statements give three gaps. The neighbour of the first gap is the statement after it;
    // that of every later gap is the statement before it, so "A;|B" names A and "(X);|end" names
    // B.
    QTest::newRow("a sequence")
        << "procedure P (X : Integer) is\n   Y : Integer;\nbegin\n   A;\n   B (X);\nend P;\n"
        << QStringList{"begin|A; @A;", "A;|B @A;", "(X);|end @B", "*"};
    // Declarations and the subprograms declared in the body hold no place;
    // the sequences inside statements do.
    QTest::newRow("nested statements")
        << "procedure P is\n   procedure Q is begin Z; end Q;\nbegin\n   if C then A; else B; end if;\n"
           "   for I in 1 .. 2 loop D; end loop;\n   declare V : T; begin E; end;\nend P;\n"
        << QStringList{"begin|if @if", "then|A; @A;", "A;|else @A;", "else|B; @B;", "B;|end @B;", "if;|for @if",
                       "loop|D; @D;", "D;|end @D;", "loop;|declare @for", "begin|E; @E;", "E;|end; @E;",
                       "end;|end @declare", "*"};
    // The body's sequence ends before its handlers, whose sequences hold places too.
    QTest::newRow("exception handlers and case alternatives")
        << "procedure P is begin A; case X is when 1 => B; when others => C; end case;\n"
           "exception when E => F; when others => G; H; end P;"
        << QStringList{"begin|A; @A;", "A;|case @A;", "=>|B; @B;", "B;|when @B;", "=>|C; @C;", "C;|end @C;",
                       "case;|exception @case", "*", "=>|F; @F;", "F;|when @F;", "=>|G; @G;", "G;|H; @G;", "H;|end @H;"};
    // A label or a loop name belongs to its statement: the gap ends before <<L>> or Outer, not
    // between it and the statement proper.
    QTest::newRow("a label and a named loop")
        << "procedure P is begin <<L>> A; Outer : loop B; end loop Outer; end P;"
        << QStringList{"begin|<<L>> @<<L>>", "A;|Outer @<<L>>", "loop|B; @B;", "B;|end @B;", "Outer;|end @Outer",
                       "*"};
    // A null procedure has no sequence of statements, so there are no gaps and no "*" either.
    QTest::newRow("no statements") << "procedure P is null;" << QStringList();
    // The parser stepped over a syntax error in the body: no place is sure.
    QTest::newRow("syntax error")
        << "package body Pk is\n   procedure P is begin if X then end if; A; end P;\n"
           "   procedure B is begin null; end B;\nend Pk;\n" << QStringList();
    QTest::newRow("a function") << "function F return Integer is begin return 1; end F;"
        << QStringList{"begin|return @return", "1;|end @return", "*"};
}

// Turns each gap into words of the text, so that the rows need no offsets.
void TestAdaParser::statementGaps()
{
    QFETCH(QString, text);
    QFETCH(QStringList, gaps);
    SourceAnalysis source(QStringLiteral("t.adb"));
    FunctionLog log(source.parser());
    source.edit(0, 0, text);
    // The verdict is left unchecked because the row with the syntax error is expected to fail
    // here.
    source.parse();
    ParseNoneTerminal *definition = nullptr;
    // Picks the subprogram under test by name, since rows also report others, such as the nested Q
    // or the later B. A row must therefore call its subject P or F.
    for (const FunctionDefinitionInfo &function : qAsConst(log.added)) {
        if (function.name == QLatin1String("P") || function.name == QLatin1String("F"))
            definition = static_cast<ParseNoneTerminal *>(function.node);
    }
    QVERIFY(definition);
    const StatementGaps found = source.parser()->statementGaps(definition);
    QStringList described;
    for (int i = 0; i < found.gaps.size(); ++i) {
        const StatementGap &gap = found.gaps.at(i);
        // `from` lies just after the text before the gap and `to` at the first character after it,
        // which is why one goes to wordBefore() and the other to wordAt().
        QVERIFY(gap.from <= gap.to);
        described << wordBefore(text, gap.from) + QLatin1Char('|') + wordAt(text, gap.to) + QStringLiteral(" @")
                + wordAt(text, gap.neighbour);
        // `last` is an index into the gaps and need not be the final one. In the row with handlers
        // it is 6: seven gaps belong to the body and its case statement, and five more follow in
        // the handlers.
        if (i == found.last)
            described << QStringLiteral("*");
    }
    QCOMPARE(described, gaps);
}

void TestAdaParser::firstLoop_data()
{
    QTest::addColumn<QString>("text");
    // The words from the start of the statement after the gap to the end of
    // its line; null for no loop.
    QTest::addColumn<QString>("loop");
    QTest::newRow("a plain loop") << "procedure P is\nbegin\n   A;\n   loop\n      B;\n   end loop;\nend P;\n" << "loop";
    // Order in the text decides, not the form of the loop.
    QTest::newRow("a for loop after a while loop")
        << "procedure P is\nbegin\n   while X loop A; end loop;\n   for I in 1 .. 2 loop B; end loop;\nend P;\n"
        << "while X loop A; end loop;";
    QTest::newRow("a named loop") << "procedure P is\nbegin\n   Main : loop A; end loop Main;\nend P;\n"
                                  << "Main : loop A; end loop Main;";
    QTest::newRow("a loop after a label") << "procedure P is\nbegin\n   <<Again>> loop A; end loop;\nend P;\n"
                                          << "<<Again>> loop A; end loop;";
    // A nested loop comes before a later one at the outer level, as the search follows the text
    // and not the depth.
    QTest::newRow("in an if, first in the text")
        << "procedure P is\nbegin\n   if X then\n      loop A; end loop;\n   end if;\n   loop B; end loop;\nend P;\n"
        << "loop A; end loop;";
    // The null QString stands for "no loop"; an empty but non-null string would send firstLoop()
    // down the other branch.
    QTest::newRow("a block is no loop")
        << "procedure P is\nbegin\n   declare\n   begin\n      A;\n   end;\nend P;\n" << QString();
    // The statements of a nested subprogram are not P's own, so its loop does not count.
    QTest::newRow("in a nested subprogram only")
        << "procedure P is\n   procedure Q is begin loop A; end loop; end Q;\nbegin\n   A;\nend P;\n" << QString();
    QTest::newRow("no statement loops") << "procedure P is\nbegin\n   A;\nend P;\n" << QString();
}

// The first loop among a body's statements, at any depth, in the order of the text.
void TestAdaParser::firstLoop()
{
    QFETCH(QString, text);
    QFETCH(QString, loop);
    SourceAnalysis source(QStringLiteral("t.adb"));
    FunctionLog log(source.parser());
    source.edit(0, 0, text);
    QVERIFY(source.parse());
    ParseNoneTerminal *definition = nullptr;
    for (const FunctionDefinitionInfo &function : qAsConst(log.added)) {
        if (function.name == QLatin1String("P"))
            definition = static_cast<ParseNoneTerminal *>(function.node);
    }
    QVERIFY(definition);
    const StatementGaps found = source.parser()->statementGaps(definition);
    if (loop.isNull()) {
        // -1 marks a body without a loop, so the index must be checked before it is used on the
        // gaps.
        QCOMPARE(found.firstLoop, -1);
        return;
    }
    QVERIFY(found.firstLoop >= 0);
    // firstLoop is the index of the gap just before the loop, so that gap's `to` is where the loop
    // statement starts, its label or name included. In the row with the if, gap 0 leads to the if
    // and gap 1 to the loop in it.
    const int start = found.gaps.at(found.firstLoop).to;
    // Compares up to the end of the line; each row with a loop has a line feed after it.
    QCOMPARE(text.mid(start, text.indexOf(QLatin1Char('\n'), start) - start), loop);
}

// An elsif chain nests as deep as it is long: its places are all found, with
// no walk as deep as the chain.
void TestAdaParser::statementGapsOfALongElsifChain()
{
    // One if branch and 19999 elsif branches, each with a single statement.
    const int branches = 20000;
    QString text = QStringLiteral("procedure P is\nbegin\n   if X = 0 then A;\n");
    for (int i = 1; i < branches; ++i)
        text += QStringLiteral("   elsif X = %1 then A;\n").arg(i);
    text += QStringLiteral("   end if;\nend P;\n");
    SourceAnalysis source(QStringLiteral("t.adb"));
    FunctionLog log(source.parser());
    source.edit(0, 0, text);
    QVERIFY(source.parse());
    QCOMPARE(log.added.size(), 1);
    // Expects 2 + 2 * 20000 = 40002 gaps, which also shows that none is lost or counted twice on
    // the way out of the chain.
    const StatementGaps found =
        source.parser()->statementGaps(static_cast<ParseNoneTerminal *>(log.added.first().node));
    // Two in the body, two in each branch.
    QCOMPARE(found.gaps.size(), 2 + 2 * branches);
    // Without handlers the body's final gap is also the last in the list, here index 40001.
    QCOMPARE(found.last, found.gaps.size() - 1);
    QCOMPARE(text.mid(found.gaps.at(found.last).to, 6), QStringLiteral("end P;"));
}

// Relies on init() having cleared the variable and removed any older trace.
void TestAdaParser::traceIsOffByDefault()
{
    SourceAnalysis source(QStringLiteral("t.adb"));
    source.edit(0, 0, QStringLiteral("with X;"));
    QVERIFY(source.parse());
    QVERIFY(!QFile::exists(QString::fromLatin1(AdaParser::traceFileName())));
}

void TestAdaParser::traceRecordsEveryStep()
{
    // Set before the source and its parser exist, so the setting is in place from the start;
    // cleanup() takes it back.
    qputenv("KORVEL_PARSER_FLOW", "1");
    SourceAnalysis source(QStringLiteral("t.adb"));
    source.edit(0, 0, QStringLiteral("with X;"));
    QVERIFY(source.parse());
    QFile trace(QString::fromLatin1(AdaParser::traceFileName()));
    QVERIFY(trace.open(QIODevice::ReadOnly | QIODevice::Text));
    // The file ends with a line feed; without SkipEmptyParts the last entry would be empty and
    // lines.last() would not be the final step.
    const QStringList lines = QString::fromUtf8(trace.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("\" Node-Text \",token,state,action"));
    // First step: "with" read in state 0 and shifted.
    QVERIFY(lines.at(1).startsWith(QStringLiteral("\"with\",34,0,")));
    // Field 3, counted from 0, is the action. It is positive for a shift, while 0 marks an error,
    // as the second half of this test shows.
    QVERIFY(lines.at(1).section(',', 3).toInt() > 0);
    // Last step: the end of input accepted.
    QCOMPARE(lines.last().section(',', 0, 1), QStringLiteral("\"\",0"));
    // The final step has an empty text and token 0, and its action is the accepting state of the
    // grammar tables.
    QCOMPARE(lines.last().section(',', 3).toInt(), int(AdaParser_grammar::ACCEPT_STATE));
    // Every line names a token, a lookahead (-1 for none), a state and an action.
    for (const QString &line : lines.mid(1))
        QCOMPARE(line.section('"', 2).split(',').size(), 4);

    // Each parse replaces the file; a syntax error shows as action 0 for its
    // token, and the parse goes on to the end after it.
    source.edit(source.text().size(), 0, QStringLiteral(" )"));
    // The ")" added after the complete clause "with X;" fits nowhere in the grammar.
    QVERIFY(!source.parse());
    // Reads the second trace through the handle opened for the first, so the parser has to rewrite
    // the same file.
    QVERIFY(trace.seek(0));
    const QStringList failed = QString::fromUtf8(trace.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(failed.first(), lines.first());
    // Looks through all lines, as the number of steps before the error and the state it occurs in
    // depend on the grammar tables. 15 is the kind of ")".
    QVERIFY(std::any_of(failed.begin(), failed.end(), [](const QString &line) {
        return line.startsWith(QStringLiteral("\")\",15,")) && line.endsWith(QStringLiteral(",0"));
    }));
    // Even the failed parse ends with the accepting action, so acceptance in the trace does not
    // mean that parse() returned true.
    QCOMPARE(failed.last().section(',', 3).toInt(), int(AdaParser_grammar::ACCEPT_STATE));
}

// A comment gives the parser no step to record, and here not even the end of input gets a line.
// The text still parses successfully, and the file is still written.
void TestAdaParser::traceOfFileWithoutTokensHasOnlyHeader()
{
    qputenv("KORVEL_PARSER_FLOW", "1");
    SourceAnalysis source(QStringLiteral("t.adb"));
    source.edit(0, 0, QStringLiteral("-- nothing\n"));
    QVERIFY(source.parse());
    QFile trace(QString::fromLatin1(AdaParser::traceFileName()));
    QVERIFY(trace.open(QIODevice::ReadOnly | QIODevice::Text));
    // Compares the whole content, so a single extra line would fail.
    QCOMPARE(trace.readAll(), QByteArray("\" Node-Text \",token,state,action\n"));
}

// The macro's main() creates the test object, and with it workDir, and destroys both at its end.
QTEST_GUILESS_MAIN(TestAdaParser)
#include "tst_adaparser.moc"
