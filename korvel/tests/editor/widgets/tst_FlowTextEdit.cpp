// The code editor widget: the red error band, the right-aligned line numbers,
// a panel whose width follows the font and long lines drawn as Qt draws them,
// drawn offscreen; typing in a long line.
#include "editor/FlowDocument.h"
#include "editor/widgets/FlowTextEdit.h"
#include "editor/widgets/LineNumbersPanel.h"
#include "editor/widgets/SidePanelLayout.h"
#include "editor/widgets/SourceTextLayout.h"

#include <QImage>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// The pieces are joined without a trailing newline, so the count of lines is also the count of
// text blocks: lines(3) gives "int line1;", "int line2;" and "int line3;" in three blocks. A
// caller that wants more text after it has to add the newline itself.
QString lines(int count, const QString &pattern = QStringLiteral("int line%1;"))
{
    QStringList text;
    for (int i = 1; i <= count; ++i)
        text << pattern.arg(i);
    return text.join('\n');
}

// Thresholds stand in for an exact colour, so the shade of the band may vary a little. A white
// background fails on its green and blue, and dark text fails on its red.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool isDark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// Columns of the leftmost and rightmost dark pixels between two rows; -1 for none.
QPair<int, int> darkColumns(const QImage &image, int top, int bottom)
{
    int left = -1;
    int right = -1;
    // The rows are clamped to the image and the bottom row is excluded, so a caller may pass a
    // range that reaches past the image. A range wholly outside it gives -1 for both columns.
    for (int y = qMax(0, top); y < qMin(bottom, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isDark(image.pixel(x, y))) {
                // A left of -1 means nothing is found yet and has to be replaced outright, as qMin
                // would keep the -1. The right column needs no such case, because qMax(-1, x) is
                // already x.
                left = left < 0 ? x : qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    return {left, right};
}

} // namespace

// An editor set up as the source page sets it up, shown offscreen.
struct Editor
{
    // Declared before the editor, so it is built first and destroyed last: the editor never
    // outlives the document it shows.
    FlowDocument document{nullptr, QString(), QString()};
    FlowTextEdit edit;
    LineNumbersPanel *panel;

    explicit Editor(const QString &text, const QFont &font = QFont(QStringLiteral("DejaVu Sans Mono"), 11))
    {
        document.setPlainText(text);
        // Without wrapping each line stays one row, and a long line gives the sideways scroll
        // range that some tests need.
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        // A frame would shift the viewport, whose x is compared with the bare width of the panel.
        edit.setFrameStyle(QFrame::NoFrame);
        edit.setDocument(&document);
        panel = new LineNumbersPanel(&edit);
        (new SidePanelLayout(&edit))->addWidget(panel);
        panel->setPanelFont(font);
        edit.setFont(font);
        edit.resize(420, 300);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
    }

    // The rectangle of a 1-based line in the viewport, empty when it is not shown.
    QRectF lineRect(int line) const
    {
        QRectF found;
        edit.forEachVisibleBlock([&](const QTextBlock &, int number, const QRectF &rect) {
            // The rectangle is kept only when the walk over the visible blocks meets this line, so
            // a line scrolled away or past the end leaves the empty one. Tests use its top and
            // bottom as rows in the panel's image as well.
            if (number == line)
                found = rect;
        });
        return found;
    }
    int countRedRows()
    {
        const QImage image = edit.viewport()->grab().toImage();
        int rows = 0;
        // One column near the right edge decides for the whole row. Short lines such as "int
        // line3;" end far to its left, so their glyphs do not interrupt the band and the count
        // equals its height in pixels.
        for (int y = 0; y < image.height(); ++y)
            rows += isRed(image.pixel(image.width() - 2, y)) ? 1 : 0;
        return rows;
    }
};

// Qt Test runs the private slots in order of declaration. A slot ending in _data is not a test
// itself but supplies the rows for the slot of the same name.
class TestFlowTextEdit : public QObject
{
    Q_OBJECT
private slots:
    void theErrorLineIsARedBandAcrossTheView();
    void noBand_data();
    void noBand();
    void numbersAreRightAligned();
    void anEmptyDocumentShowsLineOne();
    void thePanelFollowsTheFont();
    void thePanelWidensForMoreDigits();
    void aWidthChangeLaysOutNothingAgain();
    void aDocumentToShowIsFilledOnceShown();
    void aLongLineLooksAsQtDrawsIt_data();
    void aLongLineLooksAsQtDrawsIt();
    void typingInALongLineSavesWhatWasTyped();
};

void TestFlowTextEdit::theErrorLineIsARedBandAcrossTheView()
{
    // The last line of 300 characters is wider than the view, which makes the later sideways
    // scrolling possible.
    Editor editor(lines(40) + "\n" + QString(300, 'x'));
    editor.edit.setErrorLine(3);
    QImage image = editor.edit.viewport()->grab().toImage();
    const QRectF band = editor.lineRect(3);
    const int middle = int(band.center().y());
    QVERIFY(isRed(image.pixel(0, middle)));
    QVERIFY(isRed(image.pixel(image.width() - 2, middle)));
    QVERIFY(!isRed(image.pixel(image.width() - 2, int(editor.lineRect(2).center().y()))));
    QVERIFY(!isRed(image.pixel(image.width() - 2, int(editor.lineRect(4).center().y()))));
    // The band's full height, and the text drawn over it.
    QCOMPARE(editor.countRedRows(), int(band.bottom()) - int(band.top()));
    QVERIFY(darkColumns(image.copy(0, int(band.top()), image.width(), int(band.height())), 0, 100).first >= 0);
    // Scrolled sideways, the band still starts at the view's left edge.
    editor.edit.horizontalScrollBar()->setValue(editor.edit.horizontalScrollBar()->maximum());
    image = editor.edit.viewport()->grab().toImage();
    QVERIFY(isRed(image.pixel(0, middle)));
    QVERIFY(isRed(image.pixel(image.width() - 2, middle)));
}

void TestFlowTextEdit::noBand_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("scrolledToTheEnd");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("beyond the last line") << 41 << false;
    QTest::newRow("scrolled out of view") << 2 << true;
}

void TestFlowTextEdit::noBand()
{
    QFETCH(int, line);
    QFETCH(bool, scrolledToTheEnd);
    Editor editor(lines(40));
    editor.edit.setErrorLine(line);
    if (scrolledToTheEnd)
        editor.edit.verticalScrollBar()->setValue(editor.edit.verticalScrollBar()->maximum());
    QCOMPARE(editor.countRedRows(), 0);
}

void TestFlowTextEdit::numbersAreRightAligned()
{
    Editor editor(lines(40));
    const QImage image = editor.panel->grab().toImage();
    const QRectF one = editor.lineRect(1);
    const QRectF ten = editor.lineRect(10);
    const QPair<int, int> single = darkColumns(image, int(one.top()), int(one.bottom()));
    const QPair<int, int> twoDigits = darkColumns(image, int(ten.top()), int(ten.bottom()));
    // Rules out the -1 of an image without dark pixels before the distances below are worked out
    // from it.
    QVERIFY(single.second > 0);
    // Both end 3 pixels from the right edge (glyphs may stop a pixel short).
    QVERIFY(qAbs(single.second - twoDigits.second) <= 1);
    // With a panel 42 pixels wide and the last dark column at 38, the gap is 42 - 1 - 38 = 3
    // pixels.
    QVERIFY(image.width() - 1 - single.second >= 3);
    QVERIFY(image.width() - 1 - single.second <= 5);
    // With equal right ends, the extra digit of 10 has to begin further left than the 1.
    QVERIFY(twoDigits.first < single.first);
}

void TestFlowTextEdit::anEmptyDocumentShowsLineOne()
{
    // The braces matter: with parentheses this line would declare a function taking a function,
    // not an object.
    Editor editor{QString()};
    const QImage image = editor.panel->grab().toImage();
    const QRectF one = editor.lineRect(1);
    QVERIFY(!one.isEmpty());
    QVERIFY(darkColumns(image, int(one.top()), int(one.bottom())).second > 0);
    QVERIFY(editor.lineRect(2).isEmpty());
}

void TestFlowTextEdit::thePanelFollowsTheFont()
{
    const QFont small(QStringLiteral("DejaVu Sans Mono"), 8);
    const QFont large(QStringLiteral("DejaVu Sans Mono"), 20);
    Editor editor(lines(40), small);
    const int smallWidth = editor.panel->width();
    // Forty lines need two digits only, yet room for four is expected, so the width does not
    // change while a short file grows.
    QCOMPARE(smallWidth, editor.panel->fontMetrics().horizontalAdvance("0000") + 6);
    QCOMPARE(editor.edit.viewport()->x(), smallWidth);
    editor.panel->setPanelFont(large);
    QCOMPARE(editor.panel->font().pointSize(), 20);
    QCOMPARE(editor.panel->width(), editor.panel->fontMetrics().horizontalAdvance("0000") + 6);
    QVERIFY(editor.panel->width() > smallWidth);
    // The panel's own width is checked at once, but the viewport may move only when the event loop
    // runs, hence the retrying comparison.
    QTRY_COMPARE(editor.edit.viewport()->x(), editor.panel->width());
    QCOMPARE(editor.panel->height(), editor.edit.height());
}

// Line numbers of five digits and more are shown whole.
void TestFlowTextEdit::thePanelWidensForMoreDigits()
{
    Editor editor(lines(9999));
    const int fourDigits = editor.panel->width();
    // A new cursor stands at the start of the document, so the text and its newline become a new
    // first line and 9999 lines become 10000.
    QTextCursor(&editor.document).insertText("int more;\n");
    QCOMPARE(editor.panel->width(), editor.panel->fontMetrics().horizontalAdvance("00000") + 6);
    QVERIFY(editor.panel->width() > fourDigits);
    QTRY_COMPARE(editor.edit.viewport()->x(), editor.panel->width());
    editor.edit.verticalScrollBar()->setValue(editor.edit.verticalScrollBar()->maximum());
    const QImage image = editor.panel->grab().toImage();
    const QRectF last = editor.lineRect(10000);
    QVERIFY(!last.isEmpty());
    // A first dark column of 0 would mean a digit touching or cut by the left edge, and -1 that no
    // number was drawn.
    QVERIFY(darkColumns(image, int(last.top()), int(last.bottom())).first >= 1);
}

// The lines laid out stay laid out, also out of view, and the sideways range
// still follows the longest line against the new width.
void TestFlowTextEdit::aWidthChangeLaysOutNothingAgain()
{
    Editor editor(lines(100) + "\n" + QString(200, 'x') + "\n" + lines(100));
    QScrollBar *downwards = editor.edit.verticalScrollBar();
    downwards->setValue(95);
    editor.edit.viewport()->grab();
    downwards->setValue(0);
    editor.edit.viewport()->grab();
    const QTextBlock longLine = editor.document.findBlockByNumber(100);
    // A line count of 0 would mean that the block has no layout, so 1 shows that it was kept.
    QCOMPARE(longLine.layout()->lineCount(), 1);
    QScrollBar *sideways = editor.edit.horizontalScrollBar();
    const int overflow = sideways->maximum();
    QVERIFY(overflow > 0);

    const int narrow = editor.edit.viewport()->width();
    // Widening by more than the overflow lets the longest line fit, which brings the sideways
    // maximum to 0. Taking the same amount away must bring back exactly the old overflow.
    editor.edit.resize(editor.edit.width() + overflow + 200, 300);
    QTRY_VERIFY(editor.edit.viewport()->width() > narrow);
    QCOMPARE(longLine.layout()->lineCount(), 1);
    QCOMPARE(sideways->maximum(), 0);
    editor.edit.resize(editor.edit.width() - overflow - 200, 300);
    QTRY_COMPARE(editor.edit.viewport()->width(), narrow);
    QCOMPARE(longLine.layout()->lineCount(), 1);
    QCOMPARE(sideways->maximum(), overflow);
}

// A document made to be shown comes to the editor empty and is filled there.
void TestFlowTextEdit::aDocumentToShowIsFilledOnceShown()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("shown.c"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines(300).toUtf8());
    file.close();
    FlowDocument document(nullptr, file.fileName(), QString(), FlowDocument::FillWhenShown);
    FlowTextEdit edit;
    edit.setDocument(&document);
    // Checked before show(): handing the document to the editor is what fills it, not the window
    // appearing.
    QCOMPARE(edit.toPlainText(), lines(300));
    QCOMPARE(edit.blockCount(), 300);
    // Filling must not count as an edit, or a file just opened would look changed and undo could
    // empty it.
    QVERIFY(!document.isModified());
    QVERIFY(!document.isUndoAvailable());
    edit.resize(300, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QCOMPARE(edit.cursorForPosition(QPoint(0, 0)).block().text(), QString("int line1;"));
}

void TestFlowTextEdit::aLongLineLooksAsQtDrawsIt_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<double>("scrolled"); // the share of the sideways range
    QTest::addColumn<int>("selected");    // characters selected from the middle of the view, or none
    QTest::newRow("coloured start") << "if (a == \"b\") /* c */ return 1; " << 0.0 << 0;
    QTest::newRow("coloured start, selected") << "if (a == \"b\") /* c */ return 1; " << 0.0 << 12;
    QTest::newRow("far in, selected") << "x = f(y, 2); " << 0.6 << 25;
    QTest::newRow("tabs") << "a\tbb\tccc\t" << 0.37 << 5;
    QTest::newRow("wide characters") << "\u4e2d\u6587 \u00e9t\u00e9 " << 0.9 << 7;
}

// The editor draws the shown part of a long line itself; Qt's own editor on
// the same document draws the same pixels.
void TestFlowTextEdit::aLongLineLooksAsQtDrawsIt()
{
    QFETCH(QString, piece);
    QFETCH(double, scrolled);
    QFETCH(int, selected);
    QString line;
    // The length follows the editor's own limit, so the line stays a long one if that constant
    // changes.
    while (line.size() <= SourceTextLayout::longLineLength * 2)
        line += piece;
    FlowDocument document(nullptr, QStringLiteral("long.c"), QString());
    document.setPlainText("int before;\n" + line + "\nint after;");
    FlowTextEdit own;
    QPlainTextEdit qt;
    // Both editors share one document, so text, colours and layout are the same and only the
    // painting can differ.
    own.setDocument(&document);
    qt.setDocument(&document);
    for (QPlainTextEdit *edit : {static_cast<QPlainTextEdit *>(&own), &qt}) {
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setFrameStyle(QFrame::NoFrame);
        edit->setFont(FlowTextEdit::textFont(QFont(QStringLiteral("DejaVu Sans Mono"), 11)));
        edit->resize(420, 120);
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit));
    }
    // Coloured as the editor paints it.
    own.viewport()->grab();
    for (QPlainTextEdit *edit : {static_cast<QPlainTextEdit *>(&own), &qt}) {
        QScrollBar *sideways = edit->horizontalScrollBar();
        sideways->setValue(int(sideways->maximum() * scrolled));
        // Block numbers start at 0, so block 1 is the long line between the two short ones.
        const int longLine = edit->cursorRect(QTextCursor(document.findBlockByNumber(1))).center().y();
        QTextCursor cursor = edit->cursorForPosition(QPoint(edit->viewport()->width() / 2, longLine));
        QCOMPARE(cursor.blockNumber(), 1);
        cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, selected);
        edit->setTextCursor(cursor);
        // Setting the cursor may scroll the view to show it, so the position is set again to give
        // both editors the same part of the line.
        sideways->setValue(int(sideways->maximum() * scrolled));
    }
    // Without this, a row meant to be scrolled could pass by comparing the unscrolled start of the
    // line.
    QVERIFY(own.horizontalScrollBar()->value() > 0 || scrolled == 0);
    const QImage drawn = own.viewport()->grab().toImage();
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn, qt.viewport()->grab().toImage());
}

// Typed into a line of more than a million characters with CR LF line
// breaks, the text is saved byte for byte as typed.
void TestFlowTextEdit::typingInALongLineSavesWhatWasTyped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("minified.c");
    QByteArray line;
    // The pieces are plain ASCII, so an offset in these bytes is the same offset in characters
    // within the editor.
    for (int i = 0; line.size() < 1000000; ++i)
        line += "static int f" + QByteArray::number(i) + "(int a){return a*2+g(\"s\");} ";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("int first;\r\n" + line + "\r\nint last;\r\n");
    file.close();

    FlowDocument document(nullptr, path, QString(), FlowDocument::FillWhenShown);
    FlowTextEdit edit;
    edit.setDocument(&document);
    // End goes to the end of the visual row, which is the end of the whole line only without
    // wrapping.
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.resize(420, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTextCursor cursor(document.findBlockByNumber(1));
    cursor.setPosition(cursor.position() + 500000);
    edit.setTextCursor(cursor);
    QTest::keyClicks(&edit, "abc");
    // Of "abc" only "ab" stays, at offset 500000; the "z" then goes right before the line break.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClicks(&edit, "z");
    QVERIFY(document.save());

    QByteArray expected = line;
    expected.insert(500000, "ab");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "int first;\r\n" + expected + "z\r\nint last;\r\n");
    // The last CR LF is followed by an empty block, which makes four with the three lines of text.
    QCOMPARE(document.blockCount(), 4);
    // The expected line already holds "ab", so the 1 is for the "z", and the CR is no character of
    // the block.
    QCOMPARE(edit.textCursor().positionInBlock(), expected.size() + 1);
}

// Provides a main() with the application object that widgets need. The generated include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestFlowTextEdit)
#include "tst_FlowTextEdit.moc"
