/*
 * Measures the text once, in the constructor, and takes the bounds, the painting and the height in
 * the lane from that rectangle. The item's origin is the top centre of the box, the point the lane
 * passes to setPosition.
 */
#include "editor/widgets/flow/ActionBlock.h"

#include <QFontMetricsF>
#include <QPainter>

ActionBlock::ActionBlock(const QString &text)
    : text(text)
{
    const QSizeF size = QFontMetricsF(textFont()).size(0, text);
    textRect = QRectF(-size.width() / 2, 2, size.width(), size.height());
    frameRect = textRect;
}

QFont ActionBlock::textFont()
{
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QRectF ActionBlock::boundingRect() const
{
    return frameRect.united(textRect).adjusted(-2, -2, 2, 2);
}

void ActionBlock::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(Qt::black);
    painter->setBrush(Qt::white);
    painter->drawRect(boundingRect());
    painter->setFont(textFont());
    painter->drawText(textRect, 0, text);
    paintSelection(painter);
}

int ActionBlock::height()
{
    // The text starts 2 down and the box ends 2 below it: a text 16 high takes 20.
    return 4 + int(textRect.height());
}

void ActionBlock::setPosition(const QPointF &pos)
{
    setPos(pos);
}
