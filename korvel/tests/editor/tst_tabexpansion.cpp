/*
 * Checks that tabs in C and Ada source become spaces in code and comments but stay untouched
 * inside string and character literals, where a tab is part of the value. Each data row gives a
 * language, a width, the input and the exact expected result, and a single test body runs once per
 * row. Most rows put a tab both inside and after a literal, so a scanner that misjudges where the
 * literal ends fails.
 */
#include "editor/TabExpansion.h"

#include <QtTest>

class TestTabExpansion : public QObject
{
    Q_OBJECT
private slots:
    void expandsOutsideLiteralsOnly_data();
    void expandsOutsideLiteralsOnly();
};

void TestTabExpansion::expandsOutsideLiteralsOnly_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expanded");
    // The language column holds int, so the enum values are stored as ints here and cast back in
    // the test body.
    const int c = TabExpansion::C;
    const int ada = TabExpansion::Ada;
    // A tab becomes a fixed number of spaces, not a jump to the next tab stop: the second one
    // starts at column 10 and still yields four.
    QTest::newRow("C code") << c << 4 << "\tint a;\t// x\n" << "    int a;    // x\n";
    QTest::newRow("C width 2") << c << 2 << "\t\tx;" << "    x;";
    QTest::newRow("C width below 1 counts as 1") << c << 0 << "\tx;" << " x;";
    QTest::newRow("C string") << c << 4 << "s = \"a\tb\";\t" << "s = \"a\tb\";    ";
    QTest::newRow("C escaped quote") << c << 4 << "\"a\\\"\tb\"\t" << "\"a\\\"\tb\"    ";
    QTest::newRow("C character") << c << 4 << "c = '\t';\t" << "c = '\t';    ";
    QTest::newRow("C escaped character quote") << c << 4 << "'\\''\t'\t'" << "'\\''    '\t'";
    QTest::newRow("C quote in a block comment") << c << 4 << "/* it's\t*/\tx = '\t';"
                                                << "/* it's    */    x = '\t';";
    QTest::newRow("C quote in a line comment") << c << 4 << "// \"\t\n\tx = \"\t\";"
                                               << "// \"    \n    x = \"\t\";";
    // The backslash carries the comment over the line end, so the second line's quote opens
    // nothing; the third line's quote does.
    QTest::newRow("C continued line comment") << c << 4 << "// a \\\n \"\t\n\"\t\""
                                              << "// a \\\n \"    \n\"\t\"";
    QTest::newRow("C string left open ends at the line end") << c << 4 << "\"ab\n\tc" << "\"ab\n    c";
    QTest::newRow("C string continued over a line end") << c << 4 << "\"a\\\n\tb\"\t" << "\"a\\\n\tb\"    ";
    QTest::newRow("C raw string") << c << 4 << "R\"x(a\"\t)x\"\t" << "R\"x(a\"\t)x\"    ";
    QTest::newRow("C prefixed raw string") << c << 4 << "u8R\"(\t\n\t)\"" << "u8R\"(\t\n\t)\"";
    // XR is an ordinary name, so the string closes after a and the tab behind it expands.
    QTest::newRow("C name ending in R before a string") << c << 4 << "XR\"(a\"\t)\"" << "XR\"(a\"    )\"";
    QTest::newRow("Ada code") << ada << 3 << "\tX := 1;\t-- c\n" << "   X := 1;   -- c\n";
    QTest::newRow("Ada string") << ada << 4 << "S := \"a\tb\";\t" << "S := \"a\tb\";    ";
    QTest::newRow("Ada doubled quote") << ada << 4 << "\"a\"\"\tb\"\t" << "\"a\"\"\tb\"    ";
    QTest::newRow("Ada character literal") << ada << 4 << "C := '\t';\t" << "C := '\t';    ";
    // This apostrophe opens no literal, so the tab after First expands.
    QTest::newRow("Ada attribute") << ada << 4 << "X'First\t" << "X'First    ";
    QTest::newRow("Ada quote in a comment") << ada << 4 << "-- \"\t\n\"\t\"" << "-- \"    \n\"\t\"";
    QTest::newRow("no tab") << c << 4 << "int a;\n" << "int a;\n";
}

void TestTabExpansion::expandsOutsideLiteralsOnly()
{
    QFETCH(int, language);
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(QString, expanded);
    QCOMPARE(TabExpansion::expand(text, width, TabExpansion::Language(language)), expanded);
}

QTEST_APPLESS_MAIN(TestTabExpansion)
#include "tst_tabexpansion.moc"
