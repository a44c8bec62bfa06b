#include "editor/widgets/FlowTextEdit.h"

#include "editor/FlowDocument.h"

#include <QPainter>
#include <QPlainTextDocumentLayout>

FlowTextEdit::FlowTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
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
    if (watched == textControl && event->type() == QEvent::Timer
        && textCursor().block().length() > steadyCursorLength)
        return true;
    return QPlainTextEdit::eventFilter(watched, event);
}

void FlowTextEdit::setDocument(FlowDocument *document)
{
    if (!document->hasLayout() || !qobject_cast<QPlainTextDocumentLayout *>(document->documentLayout()))
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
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

void FlowTextEdit::setLeftMargin(int width)
{
    setViewportMargins(width, 0, 0, 0);
}

void FlowTextEdit::setErrorLine(int el)
{
    errorLineNumber = el;
    viewport()->update();
}

void FlowTextEdit::paintEvent(QPaintEvent *event)
{
    if (FlowDocument *shown = flowDocument()) {
        const int lines = viewport()->height() / qMax(1, fontMetrics().lineSpacing()) + 2;
        shown->colourBlocks(firstVisibleBlock(), lines);
    }
    if (errorLineNumber > 0)
        paintErrorBand();
    QPlainTextEdit::paintEvent(event);
}

void FlowTextEdit::resizeEvent(QResizeEvent *event)
{
    if (lineWrapMode() != NoWrap) {
        QPlainTextEdit::resizeEvent(event);
        return;
    }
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
