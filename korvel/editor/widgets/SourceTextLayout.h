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
};
