// Measures the code editor on large C files, generated ones (one of them a
// line of a million characters of minified code) or any given:
// opening a file to its first painted page (the file read, the editor built as
// a source page builds it and the text put into its document, shown at the
// end of the file and painted), one keystroke at the top, the middle and the
// end with its layout, colouring, repaint and re-parse, the file's longest
// line (the editor idle with the cursor in it, keystrokes there), painting the
// line numbers scrolled to the end, colouring lines of 40,000 characters, and
// the memory an open file takes.

#include "SourcePage.h"
#include "ThreadClock.h"
#include "editor/FlowDocument.h"
#include "editor/widgets/FlowTextEdit.h"
#include "editor/widgets/LineNumbersPanel.h"
#include "editor/widgets/SourceTextLayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A task source of the kind the designer edits: a header comment, includes,
// and handlers with comments, strings, calls, a switch with case labels and
// the occasional block comment over several lines.
QString generatedTaskSource(int lines)
{
    QString text = QStringLiteral("/*\n * Generated task source.\n */\n#include <L1_api.h>\n#include \"nodes.h\"\n\n");
    for (int index = 0; text.count(QLatin1Char('\n')) < lines; ++index) {
        text += QStringLiteral(
                    "/* Handler %1: forwards the packets of hub %1\n"
                    "   and counts what it could not send. */\n"
                    "static L1_Status handler_%1(L1_TaskArguments args, int count)\n"
                    "{\n"
                    "\tL1_UINT32 sent = 0;\n"
                    "\tfor (int i = 0; i < count; i++) {\n"
                    "\t\tif (L1_PutPacket_W(hub_%1, &packets[i]) == RC_OK) /* sent */\n"
                    "\t\t\tsent++;\n"
                    "\t\telse\n"
                    "\t\t\tlog_error(\"handler %1: packet %d lost\\n\", i); // retried later\n"
                    "\t}\n"
                    "\tswitch (sent) {\n"
                    "\tcase 0:\n"
                    "\t\treturn RC_FAIL;\n"
                    "\tdefault:\n"
                    "\t\treturn RC_OK;\n"
                    "\t}\n"
                    "}\n\n")
                    .arg(index);
    }
    return text;
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// With the cursor in the middle of the file's longest line: the main thread's
// processor time while the editor sits idle for two seconds (the cursor
// blinking), and 21 typed characters, each handled, laid out, coloured and
// painted; then whether the text holds exactly what was typed.
void measureLongestLine(SourcePageEditor &page, FlowDocument *document)
{
    QTextBlock longest = document->firstBlock();
    for (QTextBlock block = longest; block.isValid(); block = block.next())
        if (block.length() > longest.length())
            longest = block;
    const QString before = document->text();
    const int position = longest.position() + longest.length() / 2;
    QTextCursor cursor = page.editor->textCursor();
    cursor.setPosition(position);
    page.editor->setTextCursor(cursor);
    page.editor->setFocus();
    page.editor->activateWindow();
    QApplication::processEvents();
    const double idleBefore = threadMilliseconds();
    QElapsedTimer idle;
    idle.start();
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    const double idleCpu = (threadMilliseconds() - idleBefore) / idle.elapsed() * 100;
    std::vector<double> typing;
    const int keys = 21;
    for (int key = 0; key < keys; ++key) {
        typing.push_back(milliseconds([&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(page.editor.get(), &press);
            QApplication::processEvents();
            page.editor->viewport()->repaint();
        }));
    }
    const bool kept = document->text() == QString(before).insert(position, QString(keys, QLatin1Char('x')));
    std::printf("  longest line (%d characters), cursor in its middle: idle %.1f %% of the main thread's time; "
                "a keystroke there %.1f ms (median of %d, slowest %.1f ms); text %s\n",
                longest.length() - 1, idleCpu, median(typing), keys, *std::max_element(typing.begin(), typing.end()),
                kept ? "kept whole" : "CHANGED OTHERWISE THAN TYPED");
    while (document->isUndoAvailable() && document->text() != before)
        document->undo();
}

// Runs the rest of a sliced scan and the first parse at once; their times.
QPair<double, double> scanAndParse(FlowDocument *document)
{
    const double scanned = milliseconds([&] {
        while (document->isScanning())
            QApplication::processEvents();
    });
    return {scanned, milliseconds([&] { document->parse(); })};
}

void measureFile(const QString &name, const QString &path)
{
    // Opened three times, the first for the memory too; the last stays open
    // for the other measurements.
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> read;
    std::vector<double> filled;
    long memory[4] = {};
    std::unique_ptr<FlowDocument> document;
    std::unique_ptr<SourcePageEditor> page;
    QPair<double, double> analysis;
    for (int run = 0; run < 3; ++run) {
        page.reset();
        document.reset();
        if (run == 0)
            memory[0] = residentKilobytes();
        const double cpuBefore = threadMilliseconds();
        wall.push_back(milliseconds([&] {
            read.push_back(milliseconds([&] {
                document = std::make_unique<FlowDocument>(nullptr, path, QString(), FlowDocument::FillWhenShown);
            }));
            filled.push_back(milliseconds([&] { page = std::make_unique<SourcePageEditor>(document.get()); }));
            if (run == 0)
                memory[1] = residentKilobytes();
            page->showAndPaint();
        }));
        cpu.push_back(threadMilliseconds() - cpuBefore);
        if (run == 0)
            memory[2] = residentKilobytes();
        analysis = scanAndParse(document.get());
        if (run == 0)
            memory[3] = residentKilobytes();
    }
    const int lines = document->blockCount();
    std::printf("%s: %d lines, %d characters\n", qPrintable(name), lines, document->characterCount());
    std::printf("  open to the first painted page (at the end of the file): %.0f ms (%.0f ms of CPU time), "
                "of which the file read and decoded: %.0f ms, the editor built and its document filled: %.0f ms; "
                "median of 3\n",
                median(wall), median(cpu), median(read), median(filled));
    std::printf("  then the rest of the scan, in slices between events: %.0f ms; the first parse: %.0f ms\n",
                analysis.first, analysis.second);
    std::printf("  memory of the open file: %ld MB in the document, %ld MB shown, %ld MB scanned and parsed\n",
                (memory[1] - memory[0]) / 1024, (memory[2] - memory[0]) / 1024, (memory[3] - memory[0]) / 1024);

    const QString text = document->text();
    std::printf("  keystroke with layout, colouring, repaint and re-parse: top %.2f ms, middle %.2f ms, "
                "end %.2f ms\n",
                keystroke(*page, document.get(), positionNear(text, 0.0)),
                keystroke(*page, document.get(), positionNear(text, 0.5)),
                keystroke(*page, document.get(), positionNear(text, 0.98)));

    measureLongestLine(*page, document.get());

    page->editor->verticalScrollBar()->setValue(page->editor->verticalScrollBar()->maximum());
    QApplication::processEvents();
    std::vector<double> panelTimes;
    for (int run = 0; run < 21; ++run)
        panelTimes.push_back(milliseconds([&] { page->panel->repaint(); }));
    std::printf("  line numbers painted scrolled to the end: %.2f ms\n", median(panelTimes));

    // Scrolled through page by page, as a reader would.
    QScrollBar *bar = page->editor->verticalScrollBar();
    const int step = qMax(1, bar->pageStep());
    std::vector<double> pages;
    for (int value = 0; value <= bar->maximum(); value += step * 50) {
        pages.push_back(milliseconds([&] {
            bar->setValue(value);
            page->editor->viewport()->repaint();
        }));
    }
    std::printf("  a page scrolled to and painted (coloured on the way): %.2f ms (every 50th page)\n",
                median(pages));
}

// The colouring of the line alone (a document no editor shows), then a
// keystroke on it in the editor with its layout, colouring and repaint.
void measureLongLine(const QString &name, const QString &line)
{
    std::vector<double> colouring;
    for (int run = 0; run < 11; ++run) {
        FlowDocument unshown(nullptr, QString(), QString());
        unshown.documentLayout();
        unshown.setPlainText(line);
        colouring.push_back(milliseconds([&] { unshown.colourBlocks(unshown.firstBlock(), 1); }));
    }
    FlowDocument document(nullptr, QString(), QString());
    document.setPlainText(line);
    SourcePageEditor page(&document);
    page.editor->moveCursor(QTextCursor::Start);
    page.showAndPaint();
    std::vector<double> typing;
    for (int run = 0; run < 11; ++run) {
        typing.push_back(milliseconds([&] {
            QTextCursor cursor(&document);
            cursor.insertText(QStringLiteral(" "));
            page.editor->viewport()->repaint();
        }));
    }
    std::printf("line of %d characters, %s: coloured in %.1f ms; a keystroke on it, laid out, coloured and "
                "painted: %.1f ms\n",
                int(line.size()), qPrintable(name), median(colouring), median(typing));
}

QString repeated(const QString &piece, int length)
{
    QString out;
    while (out.size() < length)
        out += piece;
    return out.left(length);
}

QString writeTemporary(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text.toUtf8());
    return file.fileName();
}

} // namespace

int main(int argc, char **argv)
{
    // As the designer starts.
    SourceTextLayout::keepFreedMemory();
    QApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (!files.isEmpty()) {
        for (const QString &path : files)
            measureFile(QFileInfo(path).fileName(), path);
        return 0;
    }
    QTemporaryDir dir;
    for (int lines : {10000, 200000}) {
        const QString name = QStringLiteral("generated-%1.c").arg(lines);
        measureFile(name, writeTemporary(dir, name, generatedTaskSource(lines)));
    }
    measureFile(QStringLiteral("minified.c"),
                writeTemporary(dir, QStringLiteral("minified.c"),
                               repeated(QStringLiteral("static int f(int a){return a*2+g(\"s\");} "), 1000000)));
    const int length = 40000;
    measureLongLine(QStringLiteral("code"),
                    repeated(QStringLiteral("if (L1_PutPacket_W(hub, &p) == RC_OK) sent++; "), length));
    measureLongLine(QStringLiteral("one string"), QLatin1Char('"') + repeated(QStringLiteral("text "), length - 2) + QLatin1Char('"'));
    measureLongLine(QStringLiteral("strings and calls"), repeated(QStringLiteral("f(\"a\", \"b\"); "), length));
    measureLongLine(QStringLiteral("one word"), repeated(QStringLiteral("w"), length));
    measureLongLine(QStringLiteral("block comments"), repeated(QStringLiteral("/* c */ x "), length));
    return 0;
}
