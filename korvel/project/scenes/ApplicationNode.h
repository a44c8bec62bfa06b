#pragma once

#include "project/PXEntity.h"
#include "project/scenes/DiagramNode.h"
#include "project/scenes/NodePicture.h"

#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QStaticText>

// The item of one entity of the application diagram: the picture of the entity's
// type with a label below it that names the entity's node and, on the next line,
// the entity; an inactive task is labelled in italics. Its position is the centre
// of the picture, and links end on a circle of radius 25 around it.
class ApplicationNode : public DiagramNode
{
    Q_OBJECT
public:
    ApplicationNode();
    ~ApplicationNode() override;

    QPointF outlinePoint(const QPointF &towards) const override;
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Binds the item to its entity, once, before it enters a scene: the picture of
    // the entity's type, and the entity's record of its item, which the item
    // clears again when it goes.
    void setEntity(PXEntity *entity);
    PXEntity *entity() const { return m_entity; }
    // Measures the label again after the entity changed.
    void updateLabelRect();
    // Detaches and deletes every link that ends here, from both its ends.
    void removeLinks();

    QRectF labelRect() const { return m_labelRect; }
    QRectF pictureRect() const { return m_picture.rect(); }
    // "node:" and, on the next line, the entity's name.
    QString labelText() const;
    // Bold, and italic for an inactive task.
    QFont labelFont(QFont font) const;

    // Below this scale of the painter the label is drawn as a bar: it could not be read.
    static constexpr qreal detailScale = 0.4;

private:
    void paintLabel(QPainter *painter, const QStyleOptionGraphicsItem *option);

    QPointer<PXEntity> m_entity;
    // The label as last painted, so that a repaint after a change covers the old label too.
    QRectF m_paintedLabelRect;
    QRectF m_labelRect;
    // The label laid out once for all repaints (again at each new scale), in its font.
    QStaticText m_label;
    QFont m_labelFont;
    NodePicture m_picture;
};
