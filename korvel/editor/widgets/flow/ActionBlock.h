#pragma once

#include "editor/widgets/flow/Block.h"

#include <QString>

// A statement: its text in a box just large enough for it.
class ActionBlock : public Block
{
public:
    explicit ActionBlock(const QString &text);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int height() override;
    void setPosition(const QPointF &pos) override;

    QString actionText() const { return text; }
    // The font of every action's text.
    static QFont textFont();

private:
    QString text;
    QRectF textRect;
    QRectF frameRect;
};
