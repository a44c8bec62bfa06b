/*
 * Checks the colours that the C and Ada highlighters give to text, in two ways. Short texts and
 * made-up long lines are coloured in a QTextDocument, and the formats left on its blocks are
 * turned into strings of letters to compare with expected ones. Real sources are coloured the same
 * way, but their colours are compared token by token with the kinds that a scanner finds in the
 * whole text. Both ways need the highlighter and a layout on the document before its text is set.
 * Other cases look at the block states and at what an edit recolours in later lines.
 */
#include "CtagsComparison.h"
#include "editor/AdaLexer.h"
#include "editor/BackgroundLayout.h"
#include "editor/CLexer.h"
#include "editor/TokenHighlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {

// One letter per format: c call, k keyword, r RTOS word, q Q-class, s string,
// b bold blue (preprocessor and colon line), R red (comments), . none.
QChar formatLetter(const QTextCharFormat &f)
{
    // A format that sets no text colour counts as uncoloured, even if it sets other properties.
    if (!f.hasProperty(QTextFormat::ForegroundBrush))
        return QLatin1Char('.');
    const QColor colour = f.foreground().color();
    const bool bold = f.fontWeight() == QFont::Bold;
    // Blue serves two formats, told apart by weight. A call must also switch italics off
    // explicitly, so a blue that merely leaves italics unset gives '?'. No expected mask contains
    // '?', so a format outside the known set fails the comparison instead of passing for a similar
    // one.
    if (colour == QColor(0, 0, 255))
        return bold ? QLatin1Char('b') : (f.hasProperty(QTextFormat::FontItalic) && !f.fontItalic() ? QLatin1Char('c') : QLatin1Char('?'));
    if (colour == QColor(0, 0, 128) && bold)
        return QLatin1Char('k');
    if (colour == QColor(0, 128, 128) && bold)
        return QLatin1Char('r');
    if (colour == QColor(128, 0, 128) && bold)
        return QLatin1Char('q');
    if (colour == QColor(0, 128, 0) && !bold)
        return QLatin1Char('s');
    if (colour == QColor(255, 0, 0) && !bold)
        return QLatin1Char('R');
    return QLatin1Char('?');
}

QString formatMask(const QTextBlock &block)
{
    // The length of a block counts its separator, so one less gives one letter per visible
    // character; an empty line yields an empty mask.
    QString mask(block.length() - 1, QLatin1Char('.'));
    // A highlighter puts its colours in the layout's additional formats and leaves the document's
    // own character formats alone, so they have to be read from here. The second bound keeps a
    // range that reaches beyond the text from writing outside the mask.
    for (const QTextLayout::FormatRange &range : block.layout()->formats())
        for (int i = range.start; i < range.start + range.length && i < mask.size(); ++i)
            mask[i] = formatLetter(range.format);
    return mask;
}

// Colours the text with a new document and highlighter and returns one mask per line, so "a\nb"
// gives two entries. Comparing the whole list therefore also checks the number of lines.
QStringList masks(bool ada, const QString &text)
{
    QTextDocument document;
    if (ada)
        new adaHighlighter(&document);
    else
        new cHighlighter(&document);
    document.documentLayout();  // a document reports changes once it has a layout
    // With the highlighter already attached, this change is coloured before the call returns. Text
    // set earlier would wait for a delayed pass from the event loop, which does not run here, and
    // the masks would be read too soon.
    document.setPlainText(text);
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        out.append(formatMask(block));
    return out;
}

// A character past the coloured length of its line.
constexpr int Uncoloured = -1;

// The colour of each character of a document that a highlighter coloured;
// Uncoloured past the length of a line that is coloured.
QVector<int> coloursOfText(const QTextDocument &document)
{
    // Indexed by document position, the same index that the tokens of the scanner use. Characters
    // without a format, block separators among them, stay Plain.
    QVector<int> colours(document.characterCount(), TokenHighlighter::Plain);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The fill stops before the separator. It comes before the formats are applied, so a
        // colour wrongly set past the limit replaces Uncoloured and is still checked.
        if (block.length() - 1 > TokenHighlighter::colouredLength)
            std::fill(colours.begin() + block.position() + TokenHighlighter::colouredLength,
                      colours.begin() + block.position() + block.length() - 1, Uncoloured);
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            // Directives and colon lines look alike; the colon line is taken.
            for (int colour = TokenHighlighter::ColonLine; colour >= TokenHighlighter::Call; --colour) {
                // Colours are recognised by comparing whole formats, from the highest value down,
                // so the order of the enumeration decides which of two equal formats is reported.
                // A format that matches none leaves its characters as they were.
                if (range.format != TokenHighlighter::format(TokenHighlighter::Colour(colour)))
                    continue;
                std::fill(colours.begin() + block.position() + range.start,
                          colours.begin() + block.position() + range.start + range.length, colour);
                break;
            }
        }
    }
    return colours;
}

// What is wrong with the colours of one token of the scanner, given its
// kind; empty when they agree with it. A colon line is bold blue but for its
// comments and literals.
QString disagreement(bool ada, const Token &token, const QString &text, const QVector<int> &colours)
{
    using C = TokenHighlighter::Colour;
    // Sets of colours as bits: the check runs for every token of many files,
    // and a set allocated per token made it slow under the sanitizers.
    const auto bit = [](int colour) { return 1u << colour; };
    // Gathers the colours found in the token. Newlines are left out because their entries are
    // Plain, which would make any comment over several lines look partly uncoloured. A token
    // wholly past the limit leaves the set empty and so agrees.
    unsigned seen = 0;
    for (int i = token.start; i < token.end; ++i)
        if (text.at(i) != QLatin1Char('\n') && colours.at(i) != Uncoloured)
            seen |= bit(colours.at(i));
    const QString first = text.mid(token.start, 2);
    const int comment = ada ? int(AdaLexer::Comment) : int(CLexer::Comment);
    const int literal = ada ? int(AdaLexer::Literal) : int(CLexer::Literal);
    // Literals that do not start with a quote, or with L and a quote, are held to the colours of
    // code rather than that of strings.
    const bool quoted = first.startsWith(QLatin1Char('"')) || first.startsWith(QLatin1Char('\''))
        || first == QLatin1String("L'");
    // Code may have any colour but those of comments, strings and directives. ColonLine has to be
    // included, as in "case 1:", where the keyword and the number are both bold blue.
    unsigned allowed = bit(C::Plain) | bit(C::Call) | bit(C::Keyword) | bit(C::RtosWord) | bit(C::QClass) | bit(C::ColonLine);
    if (token.kind == comment)
        allowed = bit(C::Comment);
    else if (token.kind == literal && quoted)
        allowed = bit(C::String);
    else if (!ada && token.kind == CLexer::Preprocessor)
        allowed = bit(C::Preprocessor) | bit(C::ColonLine);
    // Only the first character of a directive is judged, replacing what was gathered above. In
    // "#define A f(1)" the token may hold call and plain colours after the bold blue word, and
    // these are right.
    if (!ada && token.kind == CLexer::Preprocessor)  // the rest is coloured as code
        seen = colours.at(token.start) == Uncoloured ? 0 : bit(colours.at(token.start));
    // Reports the lowest colour that was seen but not allowed. The quoted text is cut to 40
    // characters so that a long comment does not flood the message.
    for (int colour = C::Plain; colour <= C::ColonLine; ++colour)
        if ((seen & bit(colour)) && !(allowed & bit(colour)))
            return QStringLiteral("kind %1 «%2» has colour %3").arg(token.kind).arg(text.mid(token.start, 40)).arg(colour);
    return QString();
}

}  // namespace

// Qt Test runs the private slots as test functions, and a slot with the suffix _data supplies the
// rows for the one of the same name. A new case for plain colouring needs only a row in
// formats_data().
class TestHighlighter : public QObject
{
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void classNames();
    void blockStateFollowsComments();
    void recolouringAfterClosingComment();
    void longLineEndingInColon();
    void coloursAgreeWithTokensInRealSources_data();
    void coloursAgreeWithTokensInRealSources();
};

void TestHighlighter::formats_data()
{
    QTest::addColumn<bool>("ada");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Call colour covers the name and the blanks up to the parenthesis, so "foo  (x)" starts with
    // five c. A keyword takes back only its own letters: "if (x)" gives kk and leaves the blank as
    // c.
    QTest::newRow("keyword before parenthesis keeps call space") << false << "if (x)" << QStringList{"kkc..."};
    QTest::newRow("call with spaces") << false << "foo  (x)" << QStringList{"ccccc..."};
    QTest::newRow("tab before parenthesis is no call") << false << "f\t(x)" << QStringList{"....."};
    QTest::newRow("Q words") << false << "Qt QWidget Q1 xQt" << QStringList{"qq.qqqqqqq.......", };
    QTest::newRow("call inside string") << false << "\"foo(x)\"" << QStringList{"ssssssss"};
    QTest::newRow("two strings") << false << "\"a\" + \"b\"" << QStringList{"sss...sss"};
    QTest::newRow("include in angle brackets") << false << "#include <stdio.h>" << QStringList{"bbbbbbbb.........."};
    QTest::newRow("include in quotes") << false << "#include \"a.h\"" << QStringList{"bbbbbbbb.sssss"};
    // Compare "#if 0" further down: there the blank ends the bold blue after three characters,
    // while a tab carries it on to the X.
    QTest::newRow("tab does not end a directive") << false << "#if\tX" << QStringList{"bbbbb"};
    QTest::newRow("case label") << false << "case 1:" << QStringList{"bbbbbbb"};
    // A colon line is coloured over its full width: two blanks, eight characters and two blanks
    // give twelve b.
    QTest::newRow("default label with trailing blanks") << false << "  default:  " << QStringList{"bbbbbbbbbbbb"};
    QTest::newRow("line comment ending in colon") << false << "// note:" << QStringList{"RRRRRRRR"};
    QTest::newRow("colon before a comment") << false << "x = 1; // done:" << QStringList{".......RRRRRRRR"};
    // The literal keeps its string colour inside the colon line, and the quote in it must not open
    // a string that would swallow the colon.
    QTest::newRow("case label with a character literal") << false << "case '\"':" << QStringList{"bbbbbsssb"};
    QTest::newRow("colon not last") << false << "a ? b : c" << QStringList{"........."};
    QTest::newRow("block comment in mid line") << false << "a /* x */ f(y)" << QStringList{"..RRRRRRR.c..."};
    QTest::newRow("comment over lines") << false << "x /* a\nb c\nd */ e" << QStringList{"..RRRR", "RRR", "RRRR.."};
    // The star of the opener cannot also serve to close the comment, so it stays open into the
    // next line.
    QTest::newRow("slash star slash opens a comment") << false << "/*/\nx" << QStringList{"RRR", "R"};
    QTest::newRow("opener inside string") << false << "\"/*\"\nx */ y" << QStringList{"ssss", "......"};
    QTest::newRow("escaped quote and opener inside string") << false << "\"quote \\\" inside /* not a comment */\";"
        << QStringList{QString(37, QLatin1Char('s')) + QLatin1Char('.')};
    QTest::newRow("character literals") << false << "x = 'a' + '\\'' + '\"';" << QStringList{"....sss...ssss...sss."};
    QTest::newRow("wide character literal") << false << "c = L'x';" << QStringList{"....ssss."};
    QTest::newRow("line comment continued by a backslash") << false << "// a \\\nb\nc" << QStringList{"RRRRRR", "R", "."};
    QTest::newRow("preprocessor line over two lines") << false << "#define A \\\n  f(1) /* c */"
        << QStringList{"bbbbbbb....", "..c....RRRRRRR"};
    QTest::newRow("skipped branch coloured as code") << false << "#if 0\nint x;\n#endif\ny"
        << QStringList{"bbb..", "kkk...", "bbbbbb", "."};
    QTest::newRow("opener inside line comment") << false << "// /*\nx" << QStringList{"RRRRR", "."};
    QTest::newRow("hash inside string") << false << "\"a #b c\"" << QStringList{"ssssssss"};
    QTest::newRow("slashes inside string") << false << "\"a//b\" x" << QStringList{"ssssss.."};
    QTest::newRow("C keywords") << false << "static void __inline__ x" << QStringList{"kkkkkk.kkkk.kkkkkkkkkk.."};
    QTest::newRow("RTOS words are whole words") << false << "L1_UINT64 xL1_BOOL L1_BOOL_ RC_OK"
        << QStringList{"rrrrrrrrr...................rrrrr"};
    QTest::newRow("Ada keywords in lower case only") << true << "begin Begin BEGIN" << QStringList{"kkkkk............"};
    QTest::newRow("Ada line comment") << true << "x -- note" << QStringList{"..RRRRRRR"};
    QTest::newRow("Ada has no block comments or directives") << true << "/* a */ #b" << QStringList{".........."};
    QTest::newRow("Ada hyphens in string") << true << "\"a--b\" x" << QStringList{"ssssss.."};
    QTest::newRow("Ada doubled quotes") << true << "S := \"say \"\"hi\"\"\";" << QStringList{"....." + QString(12, QLatin1Char('s')) + "."};
    // The tick after Character belongs to the expression, although the three characters '(' right
    // there have the shape of a literal. Only 'a' is one, after 27 plain characters.
    QTest::newRow("Ada attribute ticks and character literals") << true << "N := X'Length + Character'('a');"
        << QStringList{QString(27, QLatin1Char('.')) + "sss.."};
    QTest::newRow("Ada character literal of a quote") << true << "C := '\"';" << QStringList{".....sss."};
    QTest::newRow("Ada call with a string and a comment") << true << "Put_Line (\"a -- b\"); -- c"
        << QStringList{"ccccccccc." + QString(8, QLatin1Char('s')) + "...RRRR"};
    // The two languages have separate word lists: L1_UINT64 is coloured in C above but not here,
    // where L1_UINT8 is.
    QTest::newRow("Ada RTOS words") << true << "L1_UINT64 L1_UINT8 L1_ReturnCode"
        << QStringList{"..........rrrrrrrr.............."};
    QTest::newRow("Ada call and keyword") << true << "Put (X); when others =>" << QStringList{"cccc.....kkkk.kkkkkk..."};

    // A line longer than the coloured length is coloured up to it; what its
    // tokens past it start still colours the lines after it.
    const int limit = TokenHighlighter::colouredLength;
    // Three characters repeated limit times are three times the limit, so this passes it whatever
    // its value, with nothing in it to colour.
    const QString pastLimit = QStringLiteral(" y;").repeated(limit);
    // The f sits at index limit - 1, the last coloured position. It is still recognised as a call
    // though its blanks and parenthesis lie beyond, and these six characters stay uncoloured.
    QTest::newRow("call across the end of a long line's coloured part") << false
        << QString(limit - 1, QLatin1Char(' ')) + "f  (x);" + pastLimit
        << QStringList{QString(limit - 1, QLatin1Char('.')) + "c" + QString(6 + pastLimit.size(), QLatin1Char('.'))};
    QTest::newRow("comment opened past a long line's coloured part") << false << pastLimit + " /* b\nc */ d"
        << QStringList{QString(pastLimit.size() + 5, QLatin1Char('.')), "RRRR.."};
    QTest::newRow("long line inside a comment") << false << "/*" + pastLimit + "\n*/ f(y)"
        << QStringList{QString(limit, QLatin1Char('R')) + QString(pastLimit.size() + 2 - limit, QLatin1Char('.')), "RR.c..."};
}

void TestHighlighter::formats()
{
    QFETCH(bool, ada);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(masks(ada, text), expected);
}

void TestHighlighter::classNames()
{
    // className() gives the name of the nearest class with its own Q_OBJECT, so this fails if a
    // highlighter loses the macro and reports its base class instead. Each highlighter is a
    // temporary, gone before the next one is attached.
    QTextDocument document;
    QCOMPARE(QString(cHighlighter(&document).metaObject()->className()), QStringLiteral("cHighlighter"));
    QCOMPARE(QString(adaHighlighter(&document).metaObject()->className()), QStringLiteral("adaHighlighter"));
}

void TestHighlighter::blockStateFollowsComments()
{
    QTextDocument document;
    new cHighlighter(&document);
    document.documentLayout();
    // The comment opens at position 2, and the second, third and fourth lines start at 7, 9 and
    // 16. The expected states are thus 6, 8, 15 and, with no line to follow, 0.
    document.setPlainText(QStringLiteral("a /* b\nc\nd */ e\nf"));
    QList<int> states;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        states.append(block.userState());
    // 1 + the distance from the next line's start back to the start of the
    // first token that it may depend on: the comment, which it is inside on
    // the first two lines and ends within the few characters that the scanner
    // may read after a token on the third.
    QCOMPARE(states, (QList<int>{1 + 7 - 2, 1 + 9 - 2, 1 + 16 - 2, 0}));
}

// QSyntaxHighlighter goes on to the next block only while the state of the block just coloured
// changes. Closing the comment in the first line must therefore change the states so that the
// recolouring reaches the last line.
void TestHighlighter::recolouringAfterClosingComment()
{
    QTextDocument document;
    new cHighlighter(&document);
    document.documentLayout();
    document.setPlainText(QStringLiteral("/* a\nb\nc"));
    QCOMPARE(formatMask(document.lastBlock()), QStringLiteral("R"));
    // An edit through a cursor touches the first block alone; setting the whole text again would
    // recolour everything and prove nothing. The cursor starts at the front of the block, so it is
    // moved behind the opener first.
    QTextCursor cursor(document.findBlockByNumber(0));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral(" */"));
    QCOMPARE(formatMask(document.findBlockByNumber(1)), QStringLiteral("."));
    QCOMPARE(formatMask(document.lastBlock()), QStringLiteral("."));
}

void TestHighlighter::longLineEndingInColon()
{
    const int limit = TokenHighlighter::colouredLength;
    // One repetition fewer than fits, plus the colon, makes at most limit - 2 characters, so the
    // line stays within the coloured length even if the limit is no multiple of three.
    const QString colonLine = QString(QStringLiteral("ab ")).repeated(limit / 3 - 1) + QStringLiteral(":");
    QCOMPARE(masks(false, colonLine), QStringList{QString(colonLine.size(), QLatin1Char('b'))});
    // Past the limit a line is coloured as far as it goes, and not as a
    // colon line.
    const QString line = QString(QStringLiteral("ab ")).repeated(100000) + QStringLiteral(":  ");
    QCOMPARE(masks(false, line), QStringList{QString(line.size(), QLatin1Char('.'))});
    // The closing quote lies past the limit, but the part before it must still be coloured as a
    // string and not be left plain for want of an end.
    const QString string = QLatin1Char('"') + QString(2 * limit, QLatin1Char('x')) + QLatin1Char('"');
    QCOMPARE(masks(false, string),
             QStringList{QString(limit, QLatin1Char('s')) + QString(string.size() - limit, QLatin1Char('.'))});
}

void TestHighlighter::coloursAgreeWithTokensInRealSources_data()
{
    QTest::addColumn<bool>("ada");
    QTest::addColumn<QStringList>("files");
    const QList<ctagscomparison::Corpus> corpora = ctagscomparison::defaultCorpora(ctagscomparison::fetchedCorpusFolder());
    // Skipping in the data function skips the test itself, so a machine without sources does not
    // report a failure.
    if (corpora.isEmpty())
        QSKIP("no C or Ada sources on this machine");
    for (const ctagscomparison::Corpus &corpus : corpora)
        QTest::newRow(qPrintable(corpus.name)) << corpus.ada << corpus.files;
}

// Every token of the scanner over real sources has the colour of its kind.
void TestHighlighter::coloursAgreeWithTokensInRealSources()
{
    QFETCH(bool, ada);
    QFETCH(QStringList, files);
    QStringList wrong;
    int tokens = 0;
    for (const QString &path : qAsConst(files)) {
        QTextDocument document;
        if (ada)
            new adaHighlighter(&document);
        else
            new cHighlighter(&document);
        document.setDocumentLayout(new BackgroundLayout(&document));  // a document reports changes once it has a layout
        document.setPlainText(ctagscomparison::decode(ctagscomparison::readBytes(path)));
        // Swapping one character for another keeps the positions in the text equal to those in the
        // document. The colours, the tokens and findBlock() below all rely on that. The raw text
        // also keeps characters such as no-break spaces, which toPlainText() would replace.
        const QString text = document.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        const QVector<int> colours = coloursOfText(document);
        std::unique_ptr<FlowLexer> lexer;
        if (ada)
            lexer = std::make_unique<AdaLexer>();
        else
            lexer = std::make_unique<CLexer>();
        // The scanner reads the whole text in one run, while the highlighter works block by block
        // from saved states. A wrong restart at some line thus shows up as a disagreement.
        lexer->setText(text, 0);
        // Kind 0 marks the end of the text. The count goes up in the loop header and so includes
        // tokens that disagree.
        for (Token token = lexer->nextToken(); token.kind != 0; token = lexer->nextToken(), ++tokens) {
            const QString problem = disagreement(ada, token, text, colours);
            // Ten messages are enough for the report; the scan goes on so that the token count
            // stays complete. Block numbers start at 0, hence the one added for the line.
            if (!problem.isEmpty() && wrong.size() < 10)
                wrong << QStringLiteral("%1:%2: %3").arg(path).arg(document.findBlock(token.start).blockNumber() + 1).arg(problem);
        }
    }
    qInfo("%d files, %d tokens", int(files.size()), tokens);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// The tests need the application object that this main function creates, since document layouts
// use fonts. The moc output has to be included below because the class with Q_OBJECT is defined in
// a source file and not in a header.
QTEST_MAIN(TestHighlighter)
#include "tst_highlighter.moc"
