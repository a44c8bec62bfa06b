#include "editor/AdaParser.h"
#include "editor/SourceAnalysis.h"
#include "TestSupport.h"

#include <QtTest>

namespace {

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

enum { VariableDeclaration = 85 };

}  // namespace

class TestAdaParser : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void grammar_data();
    void grammar();
    void declarationWithAssignmentIsAnExpression();
    void errorAtCommaOfSecondArgument();
    void editInsideMiddleSubprogram();
    void traceIsOffByDefault();
    void traceRecordsEveryStep();
    void traceOfFileWithoutTokensHasOnlyHeader();

private:
    QTemporaryDir workDir;
    QString previousDir;
};

void TestAdaParser::init()
{
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    QFile::remove(QString::fromLatin1(AdaParser::traceFileName()));
    qunsetenv("KORVEL_PARSER_FLOW");
}

void TestAdaParser::cleanup()
{
    qunsetenv("KORVEL_PARSER_FLOW");
    QDir::setCurrent(previousDir);
}

void TestAdaParser::grammar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("functions");

    QTest::newRow("procedure with unqualified call")
        << "procedure P (A : in Integer) is X : Integer; begin Foo (A); end P;" << true << QStringList{"P:"};
    QTest::newRow("function") << "function F (B : Integer) return Integer is Y : Integer; begin return B; end F;"
        << true << QStringList{"F:"};
    QTest::newRow("package body with two subprograms")
        << "package body Pk is\n"
           "procedure A (X : Integer) is Y : Integer; begin null; end A;\n"
           "function B (X : Integer) return Integer is Y : Integer; begin return X; end B;\n"
           "end Pk;" << true << QStringList{"A:", "B:"};
    QTest::newRow("qualified calls") << "procedure P (A : in Integer) is X : Integer; begin Hub.Send (X); A.B.C (X); end P;"
        << true << QStringList{"P:Send/Hub,B/A"};
    QTest::newRow("with and use clauses") << "with Ada.Text_IO; use Ada.Text_IO;\n-- note\n" << true << QStringList{};
    QTest::newRow("statements") << statements << true << QStringList{"P:Bar/Foo,Put/Io"};
    QTest::newRow("no parameter list") << "procedure Main is begin Put_Line (\"x\"); end Main;" << false << QStringList{};
    QTest::newRow("no local declaration")
        << "procedure A (X : Integer) is Y : Integer; begin null; end A;\n"
           "procedure B (X : Integer) is begin null; end B;" << false << QStringList{"A:"};
    QTest::newRow("second argument") << "procedure P (A : in Integer) is X : Integer; begin Hub.Send (X, 1); end P;"
        << false << QStringList{};
    QTest::newRow("named argument") << "procedure P (A : in Integer) is X : Integer; begin Put (Item => X); end P;"
        << false << QStringList{};
    QTest::newRow("only comments") << "-- a\n-- b\n" << true << QStringList{};
}

void TestAdaParser::grammar()
{
    checkGrammarRow(QStringLiteral("t.adb"));
}

void TestAdaParser::declarationWithAssignmentIsAnExpression()
{
    SourceAnalysis source(QStringLiteral("t.ads"));
    source.edit(0, 0, QStringLiteral("procedure P (A : Integer) is X : Integer := 5; begin null; end P;"));
    QVERIFY(source.parse());
    // name ":" expression ";" rather than name ":" array_range assignment expression ";"
    const QString tree = treeText(source.nodes());
    QVERIFY2(tree.contains(QStringLiteral("(85 (78 7@29-30 ) 12@31-32 (53 ")), qPrintable(tree));
}

void TestAdaParser::errorAtCommaOfSecondArgument()
{
    SourceAnalysis source(QStringLiteral("t.adb"));
    source.edit(0, 0, QStringLiteral("procedure P (A : in Integer) is X : Integer; begin Hub.Send (X, 1); end P;"));
    QVERIFY(!source.parse());
    QCOMPARE(source.parser()->errorPosition(), source.text().indexOf(QLatin1Char(',')));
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
    log.take();
    source.edit(source.text().indexOf(QLatin1String("null; end B")), 0, QStringLiteral("S.T (Y); "));
    QCOMPARE(log.take(), QStringList{"-B"});
    QVERIFY(source.parse());
    QCOMPARE(log.events, QStringList{"+B"});
    QCOMPARE(describe(log.added), QStringList{"B:T/S"});
}

void TestAdaParser::traceIsOffByDefault()
{
    SourceAnalysis source(QStringLiteral("t.adb"));
    source.edit(0, 0, QStringLiteral("with X;"));
    QVERIFY(source.parse());
    QVERIFY(!QFile::exists(QString::fromLatin1(AdaParser::traceFileName())));
}

void TestAdaParser::traceRecordsEveryStep()
{
    qputenv("KORVEL_PARSER_FLOW", "1");
    SourceAnalysis source(QStringLiteral("t.adb"));
    source.edit(0, 0, QStringLiteral("with X;"));
    QVERIFY(source.parse());
    QFile trace(QString::fromLatin1(AdaParser::traceFileName()));
    QVERIFY(trace.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(trace.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("\" Node-Text \",token,state,action"));
    // First step: "with" read in state 0 and shifted.
    QVERIFY(lines.at(1).startsWith(QStringLiteral("\"with\",34,0,")));
    QVERIFY(lines.at(1).section(',', 3).toInt() > 0);
    // Last step: the end of input accepted.
    QCOMPARE(lines.last().section(',', 0, 1), QStringLiteral("\"\",0"));
    QCOMPARE(lines.last().section(',', 3).toInt(), int(AdaParser_grammar::ACCEPT_STATE));
    QCOMPARE(lines.last().section(',', 3).toInt(), 223);
    // Every line names a token, a lookahead (-1 for none), a state and an action.
    for (const QString &line : lines.mid(1))
        QCOMPARE(line.section('"', 2).split(',').size(), 4);

    // Each parse replaces the file; a failing parse ends with action 0.
    source.edit(source.text().size(), 0, QStringLiteral(" )"));
    QVERIFY(!source.parse());
    QVERIFY(trace.seek(0));
    const QStringList failed = QString::fromUtf8(trace.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(failed.first(), lines.first());
    QVERIFY(failed.last().startsWith(QStringLiteral("\")\",15,")));
    QVERIFY(failed.last().endsWith(QStringLiteral(",0")));
}

void TestAdaParser::traceOfFileWithoutTokensHasOnlyHeader()
{
    qputenv("KORVEL_PARSER_FLOW", "1");
    SourceAnalysis source(QStringLiteral("t.adb"));
    source.edit(0, 0, QStringLiteral("-- nothing\n"));
    QVERIFY(source.parse());
    QFile trace(QString::fromLatin1(AdaParser::traceFileName()));
    QVERIFY(trace.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(trace.readAll(), QByteArray("\" Node-Text \",token,state,action\n"));
}

QTEST_GUILESS_MAIN(TestAdaParser)
#include "tst_adaparser.moc"
