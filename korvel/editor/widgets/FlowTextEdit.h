#pragma once

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>

class FlowDocument;

// The code editor of a source page: a plain-text editor over a source
// document that marks the line of the first syntax error with a red band
// across the whole width of the view, under the text. It colours the lines of
// its document as it paints them, and leaves room at its left for side panels
// (setLeftMargin).
//
// Qt's editor draws a line whole, all its glyphs, even those far outside the
// view, which for a line of a million characters takes a tenth of a second at
// every repaint; the editor draws the part of a long line that it shows itself.
//
// Without line wrapping, a line's layout does not depend on the width of the
// view, so a change of the width lays out nothing again: Qt's plain-text
// editor would otherwise visit every line of the document (and give each a
// layout object) at every change of its width.
class FlowTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit FlowTextEdit(QWidget *parent = nullptr);

    // Shows the document, first giving it a plain-text layout; a text that
    // the document held back goes in then.
    void setDocument(FlowDocument *document);
    FlowDocument *flowDocument() const;
    // The 1-based line marked as erroneous, 0 for none.
    int errorLine() const { return errorLineNumber; }
    // The font to lay the text out in: `font`, shaped only where the script
    // needs it. Latin text then takes its glyphs straight from the font
    // (kerned, without ligatures), which lays a long line out several times
    // faster.
    static QFont textFont(QFont font);
    // Room for the side panels: the view begins this many pixels from the left.
    void setLeftMargin(int width);

    // Calls visit(block, number, rect) for each block on screen from the top
    // down: the block, its 1-based number, and its rectangle in the
    // coordinates of the view (full width).
    template <class Visit>
    void forEachVisibleBlock(Visit visit) const;

    // In a line at least this long the cursor does not blink: Qt's text
    // layout measures and draws a line whole, which for a line of minified
    // code takes a good part of a second at every blink.
    static constexpr int steadyCursorLength = 10000;

public slots:
    // Marks the 1-based line el, or no line for 0.
    void setErrorLine(int el);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int errorLineNumber = 0;
    // The editor's text control, whose timer makes the cursor blink.
    QObject *textControl = nullptr;

    void paintErrorBand();
    // Draws the part of a long line (see SourceTextLayout) that the view
    // shows, whose top left corner is at `origin`, with its colours, the
    // selection and the cursor.
    void paintLongLine(QPainter &painter, const QTextBlock &block, const QPointF &origin,
                       const QAbstractTextDocumentLayout::PaintContext &context) const;
    // Draws a piece of a long line that holds no tab, from its character `from` on.
    void paintLinePiece(QPainter &painter, const QTextBlock &block, const QString &piece, int from,
                        const QPointF &origin, const QAbstractTextDocumentLayout::PaintContext &context) const;
};

template <class Visit>
void FlowTextEdit::forEachVisibleBlock(Visit visit) const
{
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid())
        return;
    int number = block.blockNumber() + 1;
    QRectF rect = blockBoundingGeometry(block).translated(contentOffset());
    const int bottom = viewport()->height();
    const qreal width = viewport()->width();
    while (block.isValid() && rect.top() <= bottom) {
        if (block.isVisible())
            visit(block, number, QRectF(0, rect.top(), width, rect.height()));
        rect.moveTop(rect.top() + rect.height());
        block = block.next();
        ++number;
        if (block.isValid())
            rect.setHeight(blockBoundingRect(block).height());
    }
}
