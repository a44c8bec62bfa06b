/*
 * Scans short C texts and compares the tokens, their positions and their lookahead with what is
 * expected. A lexer gets its text through setText and then gives one token per nextToken call
 * until a token of kind 0 marks the end; helpers from TestSupport.h wrap that loop. The table in
 * tokens_data fixes how characters are cut into tokens. The later tests fix what scanning again
 * after an edit leans on: exact token bounds, a fresh start at a token's start, and how far past
 * its end a token still depends on the text.
 */
#include "editor/CLexer.h"
#include "TestSupport.h"

#include <QtTest>

// QtTest runs the private slots in the order declared here. A slot named like a test with _data
// added is no test itself: it runs before that test and fills its table.
class TestCLexer : public QObject
{
    Q_OBJECT
private slots:
    void tokens_data();
    void tokens();
    void emptyTextEndsAtOnceBeyondTheEnd();
    void skippedCharactersLeaveGaps();
    void textEndingInSkippedCharacterEndsWithEmptyToken();
    void eachTokenLeavesCurrentAtItsEnd();
    void restartsAtAnyTokenStart();
    void lookaheadCoversWhatDecidedEachToken_data();
    void lookaheadCoversWhatDecidedEachToken();
    void lookaheadOfABranchReachesTheLineThatClosesIt();
    void manyNamesKeepTheirTexts();
};

// An expected entry is the token's kind number, a colon and the token's text: 9:if is kind 9 with
// the text if, and 18:: is kind 18 with a colon as its text. The closing token of kind 0 is not
// listed, so a text that gives no tokens expects an empty list.
void TestCLexer::tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("if(x)") << "if(x)" << QStringList{"9:if", "22:(", "14:x", "23:)"};
    // A run of blanks is a token of its own, kind 26, so one stands between every two words here.
    // A line feed outside comments, literals and directives is kind 25 instead.
    QTest::newRow("keywords") << "case do else enum for if struct switch union while"
        << QStringList{"2:case", "26: ", "5:do", "26: ", "6:else", "26: ", "7:enum", "26: ", "8:for", "26: ",
                       "9:if", "26: ", "10:struct", "26: ", "11:switch", "26: ", "12:union", "26: ", "13:while"};
    QTest::newRow("other reserved words are identifiers") << "continue return int"
        << QStringList{"14:continue", "26: ", "14:return", "26: ", "14:int"};
    QTest::newRow("upper case keyword") << "IF" << QStringList{"14:IF"};
    QTest::newRow("word beginning with a keyword") << "iffy do_it while2"
        << QStringList{"14:iffy", "26: ", "14:do_it", "26: ", "14:while2"};
    QTest::newRow("blanks of all kinds") << QString(" \t\x0b\x0c" "x") << QStringList{"26: \t\x0b\x0c", "14:x"};
    // The first closer ends the comment even with an extra star before it. The second closer is
    // then plain code and falls apart into a star and a slash.
    QTest::newRow("comment closes at first closer") << "/* a **/ b */ c"
        << QStringList{"3:/* a **/", "26: ", "14:b", "26: ", "27:*", "27:/", "26: ", "14:c"};
    QTest::newRow("comments do not nest") << "/* /* */x" << QStringList{"3:/* /* */", "14:x"};
    QTest::newRow("closer cannot share the opener's star") << "/*/ x" << QStringList{"3:/*/ x"};
    // Without a closer the comment runs to the end of the text, except that a star in last place
    // is left out and becomes an operator of kind 27.
    QTest::newRow("unterminated comment ending in a star") << "/* a *" << QStringList{"3:/* a ", "27:*"};
    QTest::newRow("unterminated comment") << "/* a\nb" << QStringList{"3:/* a\nb"};
    // A line comment swallows its line feed, while a directive leaves its own behind as a token of
    // kind 25.
    QTest::newRow("line comment takes its line feed") << "// c\ny" << QStringList{"3:// c\n", "14:y"};
    QTest::newRow("line comment continued by backslash") << "// c\\\ny\nz"
        << QStringList{"3:// c\\\ny\n", "14:z"};
    QTest::newRow("line comment at end of text") << "x // c" << QStringList{"14:x", "26: ", "3:// c"};
    QTest::newRow("preprocessor in mid line") << "a # b\nc"
        << QStringList{"14:a", "26: ", "1:# b", "25:\n", "14:c"};
    QTest::newRow("preprocessor continued by backslash") << "#define A\\\n 1\nx"
        << QStringList{"1:#define A\\\n 1", "25:\n", "14:x"};
    QTest::newRow("preprocessor holds comments and quotes") << "#if /* \" */\nx"
        << QStringList{"1:#if /* \" */", "25:\n", "14:x"};
    // A line feed inside a comment does not end the directive, so the 1 on the second line still
    // belongs to it.
    QTest::newRow("comment carries a directive line on") << "#define X /* a\nb */ 1\ny"
        << QStringList{"1:#define X /* a\nb */ 1", "25:\n", "14:y"};
    // From #else on, the whole branch is folded into one token of kind 1 that stops before the
    // line feed ahead of the matching #endif. The inner #if B and its #endif count as a pair, so
    // the first #endif does not end the token. Only the first branch, x, is cut into tokens of
    // code.
    QTest::newRow("else branch is part of its line") << "#if A\nx\n#else\ny\n#if B\nz\n#endif\n#endif\nw"
        << QStringList{"1:#if A", "25:\n", "14:x", "25:\n", "1:#else\ny\n#if B\nz\n#endif", "25:\n", "1:#endif",
                       "25:\n", "14:w"};
    QTest::newRow("elif branches are part of their line") << "#ifdef A\nx\n#elif B\ny\n#else\nz\n#endif\n"
        << QStringList{"1:#ifdef A", "25:\n", "14:x", "25:\n", "1:#elif B\ny\n#else\nz", "25:\n", "1:#endif", "25:\n"};
    // The branch that is switched off joins the #if 0 token up to and including #else, and
    // scanning as code resumes with y. Without an #else the token runs through the matching
    // #endif, as the next row shows.
    QTest::newRow("if 0 runs on over its branch") << "# if 0 /* off */\nx\n#else\ny\n#endif\n"
        << QStringList{"1:# if 0 /* off */\nx\n#else", "25:\n", "14:y", "25:\n", "1:#endif", "25:\n"};
    QTest::newRow("if 0 without else") << "#if 0\n#if 1\nx\n#endif\n#endif\ny"
        << QStringList{"1:#if 0\n#if 1\nx\n#endif\n#endif", "25:\n", "14:y"};
    // The condition 01 does not count as 0, so its branch is scanned as code.
    QTest::newRow("if 01 is read") << "#if 01\nx\n#endif" << QStringList{"1:#if 01", "25:\n", "14:x", "25:\n", "1:#endif"};
    QTest::newRow("unterminated else") << "#else\nx" << QStringList{"1:#else\nx"};
    QTest::newRow("lone hash") << "#" << QStringList{"1:#"};
    QTest::newRow("double hash") << "##x" << QStringList{"1:##x"};
    QTest::newRow("string ends at unescaped quote") << "\"C:\\\\\" x"
        << QStringList{"28:\"C:\\\\\"", "26: ", "14:x"};
    QTest::newRow("string with escaped quote") << "\"a\\\"b\"" << QStringList{"28:\"a\\\"b\""};
    QTest::newRow("string over lines") << "\"a\nb\"" << QStringList{"28:\"a\nb\""};
    QTest::newRow("unterminated string") << "\"abc" << QStringList{"28:\"abc"};
    QTest::newRow("L before a string is an identifier") << "L\"s\"" << QStringList{"14:L", "28:\"s\""};
    QTest::newRow("character literal of escaped backslash") << "'\\\\' x"
        << QStringList{"28:'\\\\'", "26: ", "14:x"};
    QTest::newRow("character literal of several characters") << "'a b' x"
        << QStringList{"28:'a b'", "26: ", "14:x"};
    QTest::newRow("escaped apostrophe") << "'\\''" << QStringList{"28:'\\''"};
    QTest::newRow("character literal over lines") << "'a\nb'" << QStringList{"28:'a\nb'"};
    QTest::newRow("wide character literal") << "L'a'" << QStringList{"28:L'a'"};
    // An empty literal gives no token at all: both apostrophes are dropped, and with an L before
    // them only the L remains.
    QTest::newRow("two apostrophes") << "''" << QStringList{};
    QTest::newRow("L and two apostrophes") << "L''" << QStringList{"14:L"};
    QTest::newRow("unterminated character literal") << "'ab" << QStringList{"28:'ab"};
    // A backslash needs a character after it to belong to the literal. At the end of the text
    // there is none, so the token is 'a without it.
    QTest::newRow("unterminated literal drops last backslash") << "'a\\" << QStringList{"28:'a"};
    QTest::newRow("lone apostrophe") << "x'" << QStringList{"14:x"};
    QTest::newRow("carriage return line feed") << "\r\n" << QStringList{"25:\n"};
    QTest::newRow("skipped characters") << "a$b@c`d\\e" << QStringList{"14:a", "14:b", "14:c", "14:d", "14:e"};
    // The literal is written in two pieces because b is a hex digit and would otherwise be read as
    // part of the escape before it.
    QTest::newRow("non-ASCII letter splits words") << QString::fromUtf8("a\xc3\xa9" "b")
        << QStringList{"14:a", "14:b"};
    QTest::newRow("non-ASCII inside a comment") << QString::fromUtf8("/*\xc3\xa9*/") << QStringList{QString::fromUtf8("3:/*\xc3\xa9*/")};
    // The brace digraphs get the same kinds, 19 and 20, as the braces in the punctuation row, so a
    // parser need not tell them apart.
    QTest::newRow("digraphs of braces") << "<%x%>" << QStringList{"19:<%", "14:x", "20:%>"};
    QTest::newRow("digraphs of brackets") << "<::>" << QStringList{"27:<:", "27::>"};
    QTest::newRow("no scope operator") << "::" << QStringList{"18::", "18::"};
    QTest::newRow("two dots") << ".." << QStringList{"27:.", "27:."};
    QTest::newRow("ellipsis") << "..." << QStringList{"16:..."};
    QTest::newRow("no percent colon") << "%:" << QStringList{"27:%", "18::"};
    QTest::newRow("assignment and equality") << "x=y==z" << QStringList{"14:x", "21:=", "14:y", "27:==", "14:z"};
    QTest::newRow("longest operators") << ">>=<<=->++--&&||!=?"
        << QStringList{"27:>>=", "27:<<=", "27:->", "27:++", "27:--", "27:&&", "27:||", "27:!=", "27:?"};
    QTest::newRow("punctuation") << ";:{}()[]," << QStringList{"17:;", "18::", "19:{", "20:}", "22:(", "23:)", "27:[", "27:]", "27:,"};
    QTest::newRow("hex with any letters") << "0x1F 0xhello 0x1UL"
        << QStringList{"28:0x1F", "26: ", "28:0xhello", "26: ", "28:0x1UL"};
    QTest::newRow("hex ends at underscore") << "0x1_2" << QStringList{"28:0x1", "14:_2"};
    // The x counts as part of a number only if a letter or digit follows it. Here the number ends
    // after 0 and x becomes an identifier.
    QTest::newRow("0x alone") << "0x" << QStringList{"28:0", "14:x"};
    QTest::newRow("1e") << "1e" << QStringList{"28:1", "14:e"};
    QTest::newRow("one suffix letter") << "1ul" << QStringList{"28:1u", "14:l"};
    QTest::newRow("digits then word") << "12abc" << QStringList{"28:12", "14:abc"};
    QTest::newRow("no digit separators") << "1_000" << QStringList{"28:1", "14:_000"};
    QTest::newRow("no binary literals") << "0b101" << QStringList{"28:0", "14:b101"};
    QTest::newRow("two fractions") << "1.2.3" << QStringList{"28:1.2", "28:.3"};
    QTest::newRow("dot before exponent") << ".e2" << QStringList{"27:.", "14:e2"};
    QTest::newRow("exponent forms") << "1e5 1E-5f 1.5e+3L 1.e5 .5 1." << QStringList{
        "28:1e5", "26: ", "28:1E-5f", "26: ", "28:1.5e+3L", "26: ", "28:1.e5", "26: ", "28:.5", "26: ", "28:1."};
    QTest::newRow("float suffix") << "2f 2.0f" << QStringList{"28:2f", "26: ", "28:2.0f"};
    // A QString made from a character pointer stops at the first NUL, so the NUL is appended as
    // QChar(0). It ends an open string or comment, as the end of the text would, and scanning goes
    // on behind it.
    QTest::newRow("NUL ends a string") << QString("\"ab") + QChar(0) + "cd" << QStringList{"28:\"ab", "14:cd"};
    QTest::newRow("NUL ends a comment") << QString("/* a") + QChar(0) + "b" << QStringList{"3:/* a", "14:b"};
    // After a backslash the NUL is taken as the escaped character, so the literal goes on to its
    // closing apostrophe.
    QTest::newRow("NUL escaped in a character literal") << QString("'\\") + QChar(0) + "'"
        << QStringList{QString("28:'\\") + QChar(0) + "'"};
    QTest::newRow("NUL outside is skipped") << QString("a") + QChar(0) + "b" << QStringList{"14:a", "14:b"};
}

void TestCLexer::tokens()
{
    CLexer lexer;
    checkTokensRow(lexer);
}

void TestCLexer::emptyTextEndsAtOnceBeyondTheEnd()
{
    CLexer lexer;
    const QString text;
    lexer.setText(text, 0);
    const Token token = lexer.nextToken();
    QCOMPARE(token.kind, 0);
    // Reading the end moves current one step past textEnd, even where there was no character to
    // read.
    QCOMPARE(lexer.current, lexer.textEnd + 1);
}

void TestCLexer::skippedCharactersLeaveGaps()
{
    CLexer lexer;
    const QVector<Token> tokens = scanAll(lexer, QStringLiteral("a$b"));
    // The three are a, b and the end token. The $ at position 1 belongs to none of them, so b
    // starts at 2 although a ended at 1.
    QCOMPARE(tokens.size(), 3);
    QCOMPARE(tokens[0].start, 0);
    QCOMPARE(tokens[0].end, 1);
    QCOMPARE(tokens[1].start, 2);
    QCOMPARE(tokens[1].end, 3);
}

void TestCLexer::textEndingInSkippedCharacterEndsWithEmptyToken()
{
    CLexer lexer;
    const QVector<Token> tokens = scanAll(lexer, QStringLiteral("x$"));
    QCOMPARE(tokens.size(), 2);
    QCOMPARE(tokens[0].text, QStringLiteral("x"));
    QCOMPARE(tokens[1].kind, 0);
    QVERIFY(tokens[1].text.isEmpty());
}

void TestCLexer::eachTokenLeavesCurrentAtItsEnd()
{
    const QString text = QStringLiteral("int main(void) { /* c */ return 'a' + \"s\" + 0x1F; }\n#x\n");
    CLexer lexer;
    lexer.setText(text, 0);
    for (;;) {
        const Token token = lexer.nextToken();
        if (token.kind == 0)
            break;
        // The end is exclusive, and position() must agree with it after every token. The next
        // check ties the bounds to the text: cutting the source at them gives the token's own
        // text.
        QCOMPARE(lexer.position(), token.end);
        QCOMPARE(text.mid(token.start, token.end - token.start), token.text);
    }
}

void TestCLexer::restartsAtAnyTokenStart()
{
    // The text mixes a directive, both kinds of comment, a character literal and a number with an
    // exponent, so that restarts happen in front of very different tokens.
    const QString text = QStringLiteral(
        "#include <a.h>\nstatic int f(int x) { /* c */ return g(x, 'q') + 1.5e3; }\n// end\n");
    CLexer lexer;
    checkRestartsAtAnyTokenStart(lexer, text);
}

void TestCLexer::lookaheadCoversWhatDecidedEachToken_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("numbers and dots") << "x = 1e+y + 2. + a..b + 0x + 1ul + .5;";
    // These need more than one character to settle. In 1e+y the number could go on after the sign,
    // so the y decides that it ends after 1; in a..b the character after the second dot rules out
    // an ellipsis.
    QTest::newRow("branches") << "#ifdef A\nint a;\n#else\nint b;\n#endif\nvoid f(void);\n"
                                 "#if 0\nx\n#elif B\ny\n#  endif /* c */\nz\n";
    QTest::newRow("a branch left open") << "#if X\n#elif Y\nint a;\n";
    QTest::newRow("comments and literals") << "/* a */ b // c\n\"d\\\"\" 'e' '' L'f' /* g *";
    QTest::newRow("a directive joined by a backslash") << "#define A \\\n  1\nint x;";
}

// Whatever follows a token from its end plus its lookahead on cannot change it.
void TestCLexer::lookaheadCoversWhatDecidedEachToken()
{
    QFETCH(QString, text);
    CLexer lexer;
    // The helper returns a description of what went wrong, empty if nothing did, so a failing
    // comparison prints the reason.
    QCOMPARE(lookaheadFailure(lexer, text), QString());
}

// An else branch ends before the line of its endif: it looks at that line.
void TestCLexer::lookaheadOfABranchReachesTheLineThatClosesIt()
{
    const QString text = QStringLiteral("#else\nint b;\n#endif\nx");
    CLexer lexer;
    const QVector<Token> tokens = scanAll(lexer, text);
    QCOMPARE(tokens[0].text, QStringLiteral("#else\nint b;"));
    // The token ends at 12 and #endif starts at 13, so the sum must exceed 19, the position of the
    // line feed behind #endif. The lookahead therefore covers that line feed too: had more letters
    // followed, the line would be no #endif.
    QVERIFY(tokens[0].end + tokens[0].lookahead > text.indexOf("#endif") + 6);
    QCOMPARE(tokens[1].lookahead, 1);  // the line feed
}

// Names are shared through a table that grows while a file is scanned and
// stops growing at its limit: every token keeps its own text through both.
void TestCLexer::manyNamesKeepTheirTexts()
{
    QString text;
    // As 7919 shares no factor with 100000, the 40000 names of a round are all different and come
    // in scattered order. The second round repeats them, so each name is also met again after the
    // table has seen all of them.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40000; ++i)
            text += QStringLiteral("n%1 ").arg(i * 7919 % 100000);
    CLexer lexer;
    const QVector<Token> tokens = scanAll(lexer, text);
    int names = 0;
    for (const Token &token : tokens) {
        QCOMPARE(token.text, text.mid(token.start, token.end - token.start));
        // The blanks between the names and the end token are in the list too and must not be
        // counted.
        names += token.kind == CLexer::Identifier ? 1 : 0;
    }
    QCOMPARE(names, 80000);
}

// The tests need no window system, so the main function sets up a core application only. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCLexer)
#include "tst_clexer.moc"
