#pragma once

#include <QPlainTextDocumentLayout>

// The plain-text layout of the code editor. Qt's text layout analyses and
// shapes a line whole, and by default lets go of what it computed (the
// line's glyphs) once the line is laid out, so that placing the cursor and
// drawing the line after a keystroke go over all of it again; for a line of
// minified or generated code (a million characters) each pass takes a tenth
// of a second. This layout has a long line's layout keep its glyphs until the
// line changes.
class SourceTextLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT
public:
    explicit SourceTextLayout(QTextDocument *document);

    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // A line of at least this many characters is long.
    static constexpr int longLineLength = 10000;

    // Has the C library keep large freed blocks for the next allocation
    // instead of giving them back to the system at once. Laying out a line of
    // a million characters takes some 35 MB anew at each change; fresh pages
    // from the system, each first written, cost a third of a second on a
    // machine that backs its memory lazily, pages taken again from the heap
    // nothing. Called once at start, before the first window.
    static void keepFreedMemory();
};
