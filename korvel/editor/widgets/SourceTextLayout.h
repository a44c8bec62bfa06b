#pragma once

#include <QPlainTextDocumentLayout>

// The plain-text layout of the code editor. Qt's text layout measures a line
// whole: at each change of a line of minified or generated code (a million
// characters) it analyses and shapes all of it. This layout keeps what a long
// line's layout computed (its glyphs) until the line changes, so that placing
// and drawing the cursor after a keystroke reuse it, and it lays a changed long
// line out once per change where Qt's layout would do it twice (once to learn
// the old size, which it compares with the new one only to choose between a
// repaint of the line and one of the view).
class SourceTextLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT
public:
    explicit SourceTextLayout(QTextDocument *document);

    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // A line of at least this many characters is long.
    static constexpr int longLineLength = 10000;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool m_changing = false;
};
