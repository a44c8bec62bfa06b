/*
 * Gives a document block sizes without painting it: blocks are laid out one at a time, when their
 * rectangle is requested, while drawing, hit testing and overall size are stubs.
 */
#include "editor/BackgroundLayout.h"

#include <QTextBlock>
#include <QTextLayout>

BackgroundLayout::BackgroundLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document)
{
}

void BackgroundLayout::draw(QPainter *, const PaintContext &)
{
}

int BackgroundLayout::hitTest(const QPointF &, Qt::HitTestAccuracy) const
{
    return -1;
}

int BackgroundLayout::pageCount() const
{
    return 1;
}

QSizeF BackgroundLayout::documentSize() const
{
    return QSizeF();
}

QRectF BackgroundLayout::frameBoundingRect(QTextFrame *) const
{
    return QRectF();
}

QRectF BackgroundLayout::blockBoundingRect(const QTextBlock &block) const
{
    QTextLayout *layout = block.layout();
    // A block that already has lines keeps them, so repeated calls cost no new layout. No line
    // width is set, so nothing wraps.
    if (layout->lineCount() == 0) {
        layout->beginLayout();
        layout->createLine();
        layout->endLayout();
    }
    return layout->boundingRect();
}

// The text of a block drops its lines when it changes; nothing else is kept.
void BackgroundLayout::documentChanged(int, int, int)
{
}
