/*
 * Paints a source document in layers: a paint event colours the blocks about to show, fills the
 * error band, lets Qt draw the ordinary lines and then draws the long ones itself. For these,
 * paintLongLine finds the characters in view and cuts them at tabs, and paintLinePiece lays out
 * and draws each cut. Both take their x positions from the layout of the whole line, so that
 * layout must be back in its place before they run.
 */
#include "editor/widgets/FlowTextEdit.h"

#include "editor/FlowDocument.h"
#include "editor/widgets/SourceTextLayout.h"

#include <QPainter>

FlowTextEdit::FlowTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // Qt gives no public access to the text control, so it is found among the children by its
    // class name. If none matches, textControl stays null and the event filter lets everything
    // through.
    for (QObject *child : children()) {
        if (child->inherits("QWidgetTextControl")) {
            textControl = child;
            textControl->installEventFilter(this);
        }
    }
}

// The text control's timer events are its cursor's blinks (and the end of the
// time for a triple click, which keeps until the cursor leaves the line).
bool FlowTextEdit::eventFilter(QObject *watched, QEvent *event)
{
    // A block's length counts its separator too: a line of 9999 characters has length 10000 and
    // still blinks, one of 10000 does not.
    if (watched == textControl && event->type() == QEvent::Timer
        && textCursor().block().length() > steadyCursorLength)
        return true;
    return QPlainTextEdit::eventFilter(watched, event);
}

void FlowTextEdit::setDocument(FlowDocument *document)
{
    // This has to come before the base call, as QPlainTextEdit accepts only documents with a
    // plain-text layout. A SourceTextLayout already in place is kept.
    if (!document->hasLayout() || !qobject_cast<SourceTextLayout *>(document->documentLayout()))
        document->setDocumentLayout(new SourceTextLayout(document));
    QPlainTextEdit::setDocument(document);
    // The text put in at the cursor leaves it behind the text: it goes back
    // to the start, where a document given whole has it.
    document->fillText();
    setTextCursor(QTextCursor(document));
}

FlowDocument *FlowTextEdit::flowDocument() const
{
    return qobject_cast<FlowDocument *>(document());
}

QFont FlowTextEdit::textFont(QFont font)
{
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

void FlowTextEdit::setLeftMargin(int width)
{
    setViewportMargins(width, 0, 0, 0);
}

void FlowTextEdit::setErrorLine(int el)
{
    errorLineNumber = el;
    // The whole view is repainted because the old band and the new one may be on different lines.
    viewport()->update();
}

void FlowTextEdit::paintEvent(QPaintEvent *event)
{
    if (FlowDocument *shown = flowDocument()) {
        // The 2 covers lines cut off at the top and bottom: 400 pixels at a spacing of 15 give 26
        // + 2 = 28. qMax keeps a spacing of 0 from dividing.
        const int lines = viewport()->height() / qMax(1, fontMetrics().lineSpacing()) + 2;
        shown->colourBlocks(firstVisibleBlock(), lines);
    }
    if (errorLineNumber > 0)
        paintErrorBand();
    QVector<QPair<QTextBlock, qreal>> longLines;
    forEachVisibleBlock([&](const QTextBlock &block, int, const QRectF &rect) {
        if (block.length() > SourceTextLayout::longLineLength)
            longLines.append({block, rect.top()});
    });
    // Qt's editor draws no line whose layout stands beyond the range of its
    // fixed-point coordinates.
    const QPointF outOfReach(-1e9, -1e9);
    for (const auto &line : qAsConst(longLines))
        line.first.layout()->setPosition(outOfReach);
    QPlainTextEdit::paintEvent(event);
    // Put back as soon as Qt has painted, so that the far-off position lasts for this one call
    // only.
    for (const auto &line : qAsConst(longLines))
        line.first.layout()->setPosition(QPointF());
    if (longLines.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    for (const auto &line : qAsConst(longLines))
        paintLongLine(painter, line.first, QPointF(contentOffset().x(), line.second), context);
}

// The shown characters, and a grapheme more on either side, are laid out
// apart and drawn where the whole line's layout places them. A tab's width
// depends on where it stands in the whole line, so the pieces between tabs
// are laid out one by one, and a selected tab gets the selection's background.
void FlowTextEdit::paintLongLine(QPainter &painter, const QTextBlock &block, const QPointF &origin,
                                 const QAbstractTextDocumentLayout::PaintContext &context) const
{
    const QTextLayout *whole = block.layout();
    const QTextLine line = whole->lineAt(0);
    if (!line.isValid())
        return;
    // Minus origin.x() is the left edge of the view in the line's own coordinates: with an origin
    // of -5000 and a view 800 wide, the characters from x 5000 to 5800 are looked up.
    const int from = whole->previousCursorPosition(line.xToCursor(-origin.x()));
    const int to = whole->nextCursorPosition(line.xToCursor(viewport()->width() - origin.x()));
    const QString text = block.text();
    // With from 10, to 30 and a tab at 20, the pieces are 10 to 20 and 21 to 30. An empty piece,
    // as between two tabs, is still passed on, since the cursor may stand there.
    for (int start = from; start <= to;) {
        const int tab = text.indexOf(QLatin1Char('\t'), start);
        const int end = tab >= 0 && tab < to ? tab : to;
        paintLinePiece(painter, block, text.mid(start, end - start), start, origin, context);
        if (end < to) {
            for (const QAbstractTextDocumentLayout::Selection &selection : context.selections) {
                if (selection.cursor.selectionStart() <= block.position() + end
                    && selection.cursor.selectionEnd() > block.position() + end) {
                    const qreal left = line.cursorToX(end);
                    // The tab's width is the distance between the cursor positions before and
                    // after it in the whole line.
                    painter.fillRect(QRectF(origin.x() + left, origin.y() + line.y(), line.cursorToX(end + 1) - left,
                                            line.height()),
                                     selection.format.background());
                }
            }
        }
        start = end + 1;
    }
}

void FlowTextEdit::paintLinePiece(QPainter &painter, const QTextBlock &block, const QString &piece, int from,
                                  const QPointF &origin, const QAbstractTextDocumentLayout::PaintContext &context) const
{
    const QTextLayout *whole = block.layout();
    const QTextLine line = whole->lineAt(0);
    const int to = from + piece.size();
    QTextLayout shown(piece, document()->defaultFont());
    shown.setTextOption(document()->defaultTextOption());
    // Clips a range of the line to the piece and counts it from the piece's start: for a piece
    // from 100 to 120, a range at 90 of length 20 becomes start 0, length 10. The range must
    // overlap the piece, or the length comes out negative; both callers check that first.
    const auto shifted = [&](int start, int length, const QTextCharFormat &format) {
        QTextLayout::FormatRange range;
        range.start = qMax(start, from) - from;
        range.length = qMin(start + length, to) - from - range.start;
        range.format = format;
        return range;
    };
    QVector<QTextLayout::FormatRange> formats;
    for (const QTextLayout::FormatRange &range : whole->formats()) {
        if (range.start < to && range.start + range.length > from)
            formats.append(shifted(range.start, range.length, range.format));
    }
    shown.setFormats(formats);
    shown.beginLayout();
    QTextLine shownLine = shown.createLine();
    // The piece's own line is moved to where the whole line has its first character, so drawing at
    // the line's origin puts it in place.
    shownLine.setPosition(QPointF(line.cursorToX(from), line.y()));
    shown.endLayout();

    QVector<QTextLayout::FormatRange> selections;
    for (const QAbstractTextDocumentLayout::Selection &selection : context.selections) {
        // A selection that begins in an earlier block gives a negative start, which shifted()
        // clips.
        const int start = selection.cursor.selectionStart() - block.position();
        const int end = selection.cursor.selectionEnd() - block.position();
        if (start < to && end > from && end > start)
            selections.append(shifted(start, end - start, selection.format));
    }
    shown.draw(&painter, origin, selections);
    const int cursor = context.cursorPosition - block.position();
    // Both ends count: a cursor just before a tab is drawn by the piece that ends there, one just
    // after it by the next piece. A position of -1, for no cursor, falls below from and draws
    // nothing.
    if (cursor >= from && cursor <= to) {
        painter.setPen(context.palette.text().color());
        shown.drawCursor(&painter, origin, cursor - from, cursorWidth());
    }
}

void FlowTextEdit::resizeEvent(QResizeEvent *event)
{
    if (lineWrapMode() != NoWrap) {
        QPlainTextEdit::resizeEvent(event);
        return;
    }
    // Skips QPlainTextEdit's own handler, which would lay the lines out again, and goes to its
    // base class. The scroll bars still depend on the view's size, so their private slot is called
    // by name.
    QAbstractScrollArea::resizeEvent(event);
    QMetaObject::invokeMethod(this, "_q_adjustScrollbars", Qt::DirectConnection);
}

void FlowTextEdit::paintErrorBand()
{
    QPainter painter(viewport());
    forEachVisibleBlock([&](const QTextBlock &, int number, const QRectF &rect) {
        if (number == errorLineNumber)
            painter.fillRect(rect, QColor(255, 0, 0));
    });
}
