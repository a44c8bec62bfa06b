/*
 * Scans short Ada texts with AdaLexer through scanAll() and compares the result with literal
 * lists, either of kinds alone or of "kind:text" strings. Two further tests check properties
 * instead of lists: a scan may begin at any token's start, and a token's lookahead covers what
 * decided it. Blanks, line feeds and comments are tokens too, so they appear in the lists. Each
 * test function makes its own lexer, so no scanning state passes from one to the next.
 */
#include "editor/AdaLexer.h"
#include "TestSupport.h"

#include <QtTest>

// Qt Test pairs a slot with the one of the same name plus "_data" and runs it once for each row,
// so the two must be renamed together.
class TestAdaLexer : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void tokens_data();
    void tokens();
    void everyReservedWordHasItsKind();
    void restartsAtAnyTokenStart();
    void lookaheadCoversWhatDecidedEachToken();
};

void TestAdaLexer::kinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("procedure") << "procedure Foo is begin null; end Foo;"
        << QList<int>{22, 18, 7, 18, 23, 18, 24, 18, 43, 11, 18, 25, 18, 7, 11, 0};
    QTest::newRow("reserved words in any case") << "BEGIN Begin" << QList<int>{24, 18, 24, 0};
    // The blanks around ".." matter: they let it come out as kind 44, which "1..10" in
    // tokens_data() does not.
    QTest::newRow("for loop") << "for I in 1 .. 10 loop"
        << QList<int>{4, 18, 7, 18, 30, 18, 20, 18, 44, 18, 20, 18, 28, 0};
    // "#" yields no token, so 16#FF# comes out as the number 16 (20) and the name FF (7).
    QTest::newRow("based literal") << "X := 16#FF#;" << QList<int>{7, 18, 13, 18, 20, 7, 11, 0};
    // The blanks on both sides of the dropped "=" are not merged, hence 18 twice in a row.
    QTest::newRow("lone equals skipped") << "a = b" << QList<int>{7, 18, 18, 7, 0};
    QTest::newRow("empty") << "" << QList<int>{0};
    // The longest run of dots wins: one gives 9, two give 44, three give 10.
    QTest::newRow("delimiters") << "( ) , ; : := . .. ... =>"
        << QList<int>{14, 18, 15, 18, 32, 18, 11, 18, 12, 18, 13, 18, 9, 18, 44, 18, 10, 18, 42, 0};
    QTest::newRow("case while other reserved") << "case while abort xor"
        << QList<int>{2, 18, 5, 18, 6, 18, 6, 0};
    QTest::newRow("reserved words the grammar tells apart") << "record new and or type"
        << QList<int>{52, 18, 61, 18, 68, 18, 69, 18, 65, 0};
    QTest::newRow("in out others") << "in out others when" << QList<int>{30, 18, 31, 18, 40, 18, 41, 0};
}

void TestAdaLexer::kinds()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    AdaLexer lexer;
    QCOMPARE(kindsOf(scanAll(lexer, text)), expected);
}

void TestAdaLexer::tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // A name takes in the dots that follow it, even two of them, so A..B is a single name and not
    // a range.
    QTest::newRow("dotted names") << "Ada.Text_IO.Put_Line X.all A..B"
        << QStringList{"7:Ada.Text_IO.Put_Line", "18: ", "7:X.all", "18: ", "7:A..B"};
    // A reserved word counts only when it is the whole name: "ending" and "end.x" both stay kind
    // 7.
    QTest::newRow("word beginning with a reserved word") << "ending end.x"
        << QStringList{"7:ending", "18: ", "7:end.x"};
    // The first number takes one dot and the second begins with the other, so no range token
    // appears.
    QTest::newRow("range without blanks") << "1..10" << QStringList{"20:1.", "20:.10"};
    // The line feed is part of the comment token, so no separate token of kind 17 follows it.
    QTest::newRow("comment takes its line feed") << "-- note\nx" << QStringList{"3:-- note\n", "7:x"};
    QTest::newRow("comment at end of text") << "x -- c" << QStringList{"7:x", "18: ", "3:-- c"};
    QTest::newRow("C comments are operators") << "/* x */ // y"
        << QStringList{"19:/", "19:*", "18: ", "7:x", "18: ", "19:*", "19:/", "18: ", "19:/", "19:/", "18: ", "7:y"};
    QTest::newRow("apostrophe at end") << "x'" << QStringList{"7:x", "19:'"};
    QTest::newRow("attribute at end") << "x'y" << QStringList{"7:x", "19:'", "7:y"};
    // The characters '(' could pass for a character literal. After the name T the apostrophe must
    // stand alone, while the one after the parenthesis must open the literal 'a'.
    QTest::newRow("qualified expression") << "T'('a')"
        << QStringList{"7:T", "19:'", "14:(", "20:'a'", "15:)"};
    QTest::newRow("attributes") << "X'Length + Y'First"
        << QStringList{"7:X", "19:'", "7:Length", "18: ", "19:+", "18: ", "7:Y", "19:'", "7:First"};
    QTest::newRow("attribute after a parenthesis") << "F (1)'Img"
        << QStringList{"7:F", "18: ", "14:(", "20:1", "15:)", "19:'", "7:Img"};
    QTest::newRow("character literals") << "(' ', ''', 'x')"
        << QStringList{"14:(", "20:' '", "32:,", "18: ", "20:'''", "32:,", "18: ", "20:'x'", "15:)"};
    QTest::newRow("two apostrophes") << "''" << QStringList{"19:'", "19:'"};
    // The text is an apostrophe and one backslash; the backslash yields no token.
    QTest::newRow("apostrophe and final backslash") << "'\\" << QStringList{"19:'"};
    QTest::newRow("doubled quote inside a string") << "\"a\"\"b\" c" << QStringList{"20:\"a\"\"b\"", "18: ", "7:c"};
    QTest::newRow("backslash is no escape") << "\"C:\\\" x" << QStringList{"20:\"C:\\\"", "18: ", "7:x"};
    // An unclosed string stops before the line feed, which follows as its own token, so the next
    // line is scanned normally.
    QTest::newRow("string ends with its line") << "\"abc\nx" << QStringList{"20:\"abc", "17:\n", "7:x"};
    QTest::newRow("numbers") << "1_000 0x1F 1.5e3" << QStringList{"20:1", "7:_000", "18: ", "20:0x1F", "18: ", "20:1.5e3"};
    QTest::newRow("skipped characters") << "a#b$c{d}e" << QStringList{"7:a", "7:b", "7:c", "7:d", "7:e"};
    QTest::newRow("operators") << "<> ** -> /= <= == &"
        << QStringList{"19:<", "19:>", "18: ", "19:*", "19:*", "18: ", "19:->", "18: ", "19:/=", "18: ",
                       "19:<=", "18: ", "19:==", "18: ", "19:&"};
    QTest::newRow("no digraphs") << "<%%>" << QStringList{"19:<", "19:%", "19:%", "19:>"};
    // The carriage return shows up in no token's text; the line feed alone makes the token of kind
    // 17.
    QTest::newRow("carriage return line feed") << "a\r\nb" << QStringList{"7:a", "17:\n", "7:b"};
}

void TestAdaLexer::tokens()
{
    AdaLexer lexer;
    checkTokensRow(lexer);
}

void TestAdaLexer::everyReservedWordHasItsKind()
{
    const QStringList ofKind6 = QString(
        "abort abs access aliased all at constant delay delta digits exit interface limited mod not "
        "pragma raise rem requeue some synchronized tagged terminate until xor").split(' ');
    // Guards the list itself: a missing space would join two words and a doubled one would add an
    // empty word.
    QCOMPARE(ofKind6.size(), 25);
    AdaLexer lexer;
    for (const QString &word : ofKind6)
        QCOMPARE(kindsOf(scanAll(lexer, word)), (QList<int>{6, 0}));
    const QList<QPair<QString, int>> own = {
        {"function", 21}, {"procedure", 22}, {"is", 23}, {"begin", 24}, {"end", 25},
        {"package", 26}, {"body", 27}, {"loop", 28}, {"exception", 29}, {"return", 33},
        {"with", 34}, {"use", 35}, {"if", 36}, {"then", 37}, {"else", 38}, {"elsif", 39},
        {"null", 43}, {"reverse", 45}, {"goto", 46}, {"range", 47}, {"array", 48}, {"of", 49},
        {"declare", 50}, {"record", 52}, {"select", 53}, {"do", 54}, {"private", 55}, {"task", 56},
        {"protected", 57}, {"entry", 58}, {"accept", 59}, {"separate", 60}, {"new", 61},
        {"renames", 62}, {"abstract", 63}, {"generic", 64}, {"type", 65}, {"subtype", 66},
        {"overriding", 67}, {"and", 68}, {"or", 69}};
    // With case, for, while, in, out, others and when: Ada's 73 reserved words.
    QCOMPARE(ofKind6.size() + own.size() + 7, 73);
    // Each word is scanned alone, so the result must be its kind and the end of text, nothing
    // else.
    for (const auto &word : own)
        QCOMPARE(kindsOf(scanAll(lexer, word.first)), (QList<int>{word.second, 0}));
}

void TestAdaLexer::restartsAtAnyTokenStart()
{
    // Mixes tokens whose reading depends on their neighbours, such as the apostrophes in X'Length,
    // 'a' and T'('b'). Each restart passes the whole text and an offset, not the cut-off rest.
    const QString text = QStringLiteral(
        "with Ada.Text_IO; -- io\nprocedure P (A : in Integer) is\n  X : Integer := 16#FF#;\n"
        "begin\n  Hub.Send (X'Length, 'a', T'('b')); Put (\"s\"\"t\");\nend P;\n");
    AdaLexer lexer;
    checkRestartsAtAnyTokenStart(lexer, text);
}

// Whatever follows a token from its end plus its lookahead on cannot change it.
void TestAdaLexer::lookaheadCoversWhatDecidedEachToken()
{
    // An empty string means that no changed text altered a token; otherwise the comparison prints
    // the token's start and the text that did.
    AdaLexer lexer;
    QCOMPARE(lookaheadFailure(lexer, QStringLiteral("X := A'First + 'b' + 1e+Y; -- c\nfor I in 1..2 loop "
                                                    "Put (\"a\"\"b\"); end loop; X'('c') '")),
             QString());
}

// Needs no display, as the macro sets up a QCoreApplication only. The moc output is included here
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestAdaLexer)
#include "tst_adalexer.moc"
