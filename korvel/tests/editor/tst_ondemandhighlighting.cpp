/*
 * Checks that colouring lines on request gives the same result as colouring a whole text. A
 * FlowDocument is filled, and in the random test also edited, before colourBlocks is asked for a
 * range of lines. A plain QTextDocument with a highlighter attached supplies the expected colours
 * for the same text, and both sides are read back from their block layouts as strings.
 */
#include "editor/FlowDocument.h"
#include "editor/TokenHighlighter.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QtTest>

namespace {

// The colours of one line as "start+length:colour" items.
QString coloursOf(const QTextBlock &block)
{
    // A bold range of 3 characters from 0 in #000080 gives "0+3:#000080b"; a line without formats
    // gives an empty string.
    QStringList items;
    for (const QTextLayout::FormatRange &range : block.layout()->formats())
        items << QStringLiteral("%1+%2:%3%4")
                     .arg(range.start)
                     .arg(range.length)
                     .arg(range.format.foreground().color().name())
                     .arg(range.format.fontWeight() == QFont::Bold ? "b" : "");
    return items.join(' ');
}

// The colours of each line of the text as a highlighter that follows every
// change gives them.
QStringList colouredAtOnce(const QString &text)
{
    QTextDocument document;
    new cHighlighter(&document);
    // Called for its effect: it creates the layout, without which QTextDocument does not emit
    // contentsChange, the signal that syntax highlighters follow.
    document.documentLayout();
    document.setPlainText(text);
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines << coloursOf(block);
    return lines;
}

const QStringList pieces{"/*", "*/", "/* c */", "\n", "f(x);", " if (a) b(c); ", "\"s\"", "// l", "#include <a>",
                         "case 1:", "L1_Status", "QWidget", " ", "x", "{\n", "}\n",
                         // tokens that run over lines
                         "\"", "'", "\\", "'a'", "#if 0\n", "#else\n", "#endif\n", "// j \\\n", "#define M \\\n"};

} // namespace

class TestOnDemandHighlighting : public QObject
{
    Q_OBJECT
private slots:
    void colouredOnlyWhereAsked();
    void colouredLinesFollowEdits_data();
    void colouredLinesFollowEdits();
};

void TestOnDemandHighlighting::colouredOnlyWhereAsked()
{
    QString text;
    // Each pass adds two lines, as its comment closes on the next one, so block 150 starts
    // function 75 and odd blocks up to 199 begin inside a comment.
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("int f%1(void) { return g(\"%1\"); } /* line %1\n */\n").arg(i);
    FlowDocument document(nullptr, QString(), QString());
    document.documentLayout();
    document.setPlainText(text);
    document.colourBlocks(document.findBlockByNumber(150), 10);
    const QStringList expected = colouredAtOnce(text);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int number = block.blockNumber();
        QCOMPARE(coloursOf(block), number >= 150 && number < 160 ? expected.at(number) : QString());
    }
}

void TestOnDemandHighlighting::colouredLinesFollowEdits_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<int>("rounds");
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
        QTest::newRow(qPrintable(QString::number(seed))) << seed << pieces << 300;
    // Lines longer than the coloured length, with edits before, across and
    // after the end of their coloured part.
    const QString longCode = QStringLiteral(" y;").repeated(TokenHighlighter::colouredLength / 3 - 2);
    // longCode ends 6 to 8 characters short of colouredLength (for a length of 1000, 331 * 3 =
    // 993), so small insertions push code across the limit.
    const QStringList withLongLines = pieces + QStringList{longCode, longCode + " f (", "\"" + longCode, "/*" + longCode};
    for (quint32 seed : {11u, 12u, 13u, 14u})
        QTest::newRow(qPrintable(QStringLiteral("long lines %1").arg(seed))) << seed << withLongLines << 30;
}

// After any run of edits, the lines an editor asks for carry the colours that
// a highlighter following every change would give them.
void TestOnDemandHighlighting::colouredLinesFollowEdits()
{
    QFETCH(quint32, seed);
    QFETCH(QStringList, pieces);
    QFETCH(int, rounds);
    // The fixed seed repeats the same edits on each run, so a failing row can be reproduced.
    QRandomGenerator random(seed);
    FlowDocument document(nullptr, QString(), QString());
    document.documentLayout();
    QString start;
    for (int i = 0; i < 60; ++i)
        start += pieces.at(random.bounded(pieces.size())) + (i % 3 == 0 ? "\n" : "");
    document.setPlainText(start);
    for (int round = 0; round < rounds; ++round) {
        QTextCursor cursor(&document);
        // characterCount() includes the final paragraph separator, so size is the last valid
        // cursor position, 0 for an empty document.
        const int size = document.characterCount() - 1;
        cursor.setPosition(random.bounded(size + 1));
        // About a third of the rounds select up to 11 characters, which insertText then replaces.
        if (random.bounded(3) == 0)
            cursor.setPosition(qMin(size, cursor.position() + random.bounded(12)), QTextCursor::KeepAnchor);
        cursor.insertText(pieces.at(random.bounded(pieces.size())));
        const int first = random.bounded(document.blockCount());
        // The range may run past the last block; the comparing loop then stops at the first
        // invalid one.
        const int count = 1 + random.bounded(document.blockCount());
        document.colourBlocks(document.findBlockByNumber(first), count);
        const QStringList expected = colouredAtOnce(document.toPlainText());
        QTextBlock block = document.findBlockByNumber(first);
        for (int i = 0; i < count && block.isValid(); ++i, block = block.next())
            QCOMPARE(coloursOf(block), expected.at(block.blockNumber()));
    }
}

// Text layouts need fonts, hence an application with GUI support.
QTEST_MAIN(TestOnDemandHighlighting)
#include "tst_ondemandhighlighting.moc"
