// Measures what a block comment typed on the line of an #endif costs the
// keystrokes after it. A generated C file (200,000 lines by default) with
// line comments only and an #ifdef/#else/#endif around every 50th handler is
// opened in a source page's editor; a keystroke there (typed, laid out,
// coloured, repainted and re-parsed) is timed at the top, the middle and the
// end of the file as opened, after " /* X */" is typed key by key after the
// first #endif (so that the comment is open before it closes), and after
// Backspaces take it out again; and at the end of the file while a comment
// opened after that #endif closes half the file further on. Printed for
// each: the cost, its ratio to the cost as opened, and per keystroke the
// tokens that the scanner delivered and the functions reported added and
// removed. With --every n, every nth handler has a second branch.

#include "SourcePage.h"
#include "SourceEdits.h"
#include "editor/FlowDocument.h"
#include "editor/widgets/FlowTextEdit.h"
#include "editor/widgets/SourceTextLayout.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// What the document reports and its scanner does, counted.
struct Counts
{
    qint64 tokens = 0;
    int added = 0;
    int removed = 0;
};

class Counter
{
public:
    explicit Counter(FlowDocument *document) : document(document)
    {
        QObject::connect(document, &FlowDocument::functionAdded, &context, [this] { ++added; });
        QObject::connect(document, &FlowDocument::functionRemoved, &context, [this] { ++removed; });
    }
    Counts now() const { return {document->analysis().tokensScanned(), added, removed}; }

private:
    FlowDocument *document;
    int added = 0;
    int removed = 0;
    QObject context;
};

// A keystroke's cost and work at one place.
struct Keystroke
{
    double milliseconds = 0;
    double tokens = 0;
    double added = 0;
    double removed = 0;
};

const double fractions[] = {0.0, 0.5, 0.98};
const char *const places[] = {"top", "middle", "end"};

Keystroke measure(SourcePageEditor &page, FlowDocument *document, const Counter &counter, double fraction)
{
    const Counts before = counter.now();
    Keystroke stroke;
    stroke.milliseconds = keystroke(page, document, positionNear(document->text(), fraction));
    const Counts after = counter.now();
    const double keys = 42;  // 21 keys typed, each taken back by a Backspace
    stroke.tokens = (after.tokens - before.tokens) / keys;
    stroke.added = (after.added - before.added) / keys;
    stroke.removed = (after.removed - before.removed) / keys;
    return stroke;
}

void printRow(const char *state, const Keystroke (&strokes)[3], const Keystroke (&opened)[3])
{
    std::printf("  %-30s", state);
    for (int i = 0; i < 3; ++i)
        std::printf("  %7.2f ms (%5.2fx)", strokes[i].milliseconds, strokes[i].milliseconds / opened[i].milliseconds);
    std::printf("\n  %-30s", "  tokens scanned, +added/-removed");
    for (int i = 0; i < 3; ++i)
        std::printf("  %8.1f  +%.1f/-%.1f", strokes[i].tokens, strokes[i].added, strokes[i].removed);
    std::printf("\n");
}

void measureAll(SourcePageEditor &page, FlowDocument *document, const Counter &counter, Keystroke (&strokes)[3])
{
    for (int i = 0; i < 3; ++i)
        strokes[i] = measure(page, document, counter, fractions[i]);
}

void placeCursor(SourcePageEditor &page, int position)
{
    QTextCursor cursor = page.editor->textCursor();
    cursor.setPosition(position);
    page.editor->setTextCursor(cursor);
    QApplication::processEvents();
}

// Types `text` key by key at `position`, each key parsed at once: the time
// and the work of the keys together.
QPair<double, Counts> typeAt(SourcePageEditor &page, FlowDocument *document, const Counter &counter, int position,
                             const QString &text)
{
    placeCursor(page, position);
    const Counts before = counter.now();
    const double time = milliseconds([&] {
        for (const QChar c : text) {
            page.type(QString(c));
            document->parse();
        }
    });
    const Counts after = counter.now();
    return {time, {after.tokens - before.tokens, after.added - before.added, after.removed - before.removed}};
}

void eraseBefore(SourcePageEditor &page, FlowDocument *document, int position, int count)
{
    placeCursor(page, position);
    page.erase(count);
    document->parse();
}

// A comment typed after the first #endif and closed at once, then taken out.
bool commentClosedAtOnce(SourcePageEditor &page, FlowDocument *document, const Counter &counter,
                         const QString &source, const Keystroke (&asOpened)[3])
{
    const QString comment = QStringLiteral(" /* X */");
    const int endif = int(source.indexOf(QLatin1String("#endif"))) + 6;
    const QPair<double, Counts> typing = typeAt(page, document, counter, endif, comment);
    Keystroke withComment[3];
    measureAll(page, document, counter, withComment);
    printRow("after \" /* X */\" typed", withComment, asOpened);
    eraseBefore(page, document, endif + int(comment.size()), int(comment.size()));
    Keystroke erased[3];
    measureAll(page, document, counter, erased);
    printRow("after 8 Backspaces", erased, asOpened);
    std::printf("  typing \" /* X */\" after the first #endif: %.0f ms for its %d keys, %lld tokens scanned, "
                "+%d/-%d functions reported\n",
                typing.first, int(comment.size()), typing.second.tokens, typing.second.added, typing.second.removed);
    return document->text() == source;
}

// A comment opened after the first #endif and closed half the file further
// on, so that the branch before it looks that far: a keystroke at the end.
bool commentClosedFarOn(SourcePageEditor &page, FlowDocument *document, const Counter &counter,
                        const QString &source, const Keystroke (&asOpened)[3])
{
    const QString opener = QStringLiteral(" /* X");
    const QString closer = QStringLiteral("*/ ");
    const int endif = int(source.indexOf(QLatin1String("#endif"))) + 6;
    const int middle = document->findBlockByNumber(document->blockCount() / 2).position();
    typeAt(page, document, counter, middle, closer);
    typeAt(page, document, counter, endif, opener);
    const Keystroke atEnd = measure(page, document, counter, fractions[2]);
    std::printf("  with \" /* X\" after the first #endif and \"*/\" half the file on: a keystroke at the end "
                "%.2f ms (%.2fx), %.1f tokens scanned, +%.1f/-%.1f\n",
                atEnd.milliseconds, atEnd.milliseconds / asOpened[2].milliseconds, atEnd.tokens, atEnd.added,
                atEnd.removed);
    eraseBefore(page, document, endif + int(opener.size()), int(opener.size()));
    eraseBefore(page, document, middle + int(closer.size()), int(closer.size()));
    return document->text() == source;
}

}  // namespace

int main(int argc, char **argv)
{
    SourceTextLayout::keepFreedMemory();
    QApplication app(argc, argv);
    int lines = 200000;
    int every = 50;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--lines"))
            lines = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--every"))
            every = qMax(1, arguments.at(i + 1).toInt());
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("generated.c"));
    const QString source = sourceedits::lineCommentSource(lines, every);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(source.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();

    std::unique_ptr<FlowDocument> opening;
    std::unique_ptr<SourcePageEditor> shown;
    const double openingTime = milliseconds([&] {
        opening = std::make_unique<FlowDocument>(nullptr, path, QString(), FlowDocument::FillWhenShown);
        shown = std::make_unique<SourcePageEditor>(opening.get());
        shown->showAndPaint();
        opening->parse();
    });
    FlowDocument &document = *opening;
    SourcePageEditor &page = *shown;
    Counter counter(&document);
    std::printf("generated.c: %d lines, %d characters, %d functions, %d conditionals with an #else; opened, "
                "scanned and parsed in %.0f ms\n",
                document.blockCount(), int(source.size()), int(source.count(QLatin1String("\n{\n\tL1_UINT32"))),
                int(source.count(QLatin1String("#else"))), openingTime);
    std::printf("  keystroke (typed, laid out, coloured, repainted, re-parsed; median of 21), its ratio to the cost "
                "as opened,\n  and per keystroke the tokens scanned and the functions reported added and removed:\n");
    std::printf("  %-30s  %-21s  %-21s  %-21s\n", "", places[0], places[1], places[2]);

    Keystroke asOpened[3];
    measureAll(page, &document, counter, asOpened);
    printRow("as opened", asOpened, asOpened);
    const bool restored = commentClosedAtOnce(page, &document, counter, source, asOpened)
        && commentClosedFarOn(page, &document, counter, source, asOpened);
    std::printf("  text after the Backspaces: %s\n", restored ? "as opened" : "NOT AS OPENED");
    return restored ? 0 : 1;
}
