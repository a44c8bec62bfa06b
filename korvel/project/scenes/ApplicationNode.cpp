/*
 * Draws an entity as picture and label, and keeps the entity and its item pointing at each other.
 * setEntity makes that bond and measures the label; updateLabelRect must run again after a change
 * of the entity, since painting uses the stored rectangle, font and laid-out text.
 */
#include "project/scenes/ApplicationNode.h"

#include "project/PXEntity.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "project/scenes/DiagramLink.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

#include <cmath>

ApplicationNode::ApplicationNode() = default;

ApplicationNode::~ApplicationNode()
{
    // The entity may by now record another item, which must stay; only a record of this one is
    // cleared.
    if (m_entity && m_entity->diagramItem() == this)
        m_entity->setDiagramItem(nullptr);
}

void ApplicationNode::setEntity(PXEntity *entity)
{
    m_entity = entity;
    if (auto *system = qobject_cast<PXSystem *>(entity->parent()))
        m_picture.load(entity->type(), system->metamodel()->entitySvgPath(entity->type()));
    entity->setDiagramItem(this);
    updateLabelRect();
}

QString ApplicationNode::labelText() const
{
    if (!m_entity)
        return QString();
    return m_entity->value(QStringLiteral("node")) + QStringLiteral(":\n") + m_entity->value(QStringLiteral("name"));
}

QFont ApplicationNode::labelFont(QFont font) const
{
    font.setWeight(QFont::Bold);
    font.setItalic(m_entity && m_entity->type() == QLatin1String("task")
                   && m_entity->value(QStringLiteral("status")) == QLatin1String("L1_INACTIVE"));
    return font;
}

void ApplicationNode::updateLabelRect()
{
    // Must come before m_labelRect changes, because the scene still has to find the item by its
    // old bounds.
    prepareGeometryChange();
    m_labelFont = labelFont(QFont());
    const QString text = labelText();
    const QRectF measured = QFontMetricsF(m_labelFont).boundingRect(QRectF(0, 0, 0, 0), Qt::AlignHCenter, text);
    // Measured around x = 0, a text 60 wide starts at -30; with one unit of margin on each side
    // the rectangle runs from -31 to 31, and its top is fixed at 20 below the centre.
    m_labelRect = QRectF(measured.x() - 1, 20, measured.width() + 2, measured.height());
    m_label.setText(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator));
    m_label.setTextFormat(Qt::PlainText);
    m_label.setTextOption(QTextOption(Qt::AlignHCenter));
    m_label.setTextWidth(m_labelRect.width());
}

void ApplicationNode::removeLinks()
{
    // A copy of the list, because removeLink changes the node's own list during the loop.
    const QList<DiagramLink *> links = this->links();
    for (DiagramLink *link : links) {
        if (DiagramNode *source = link->source())
            source->removeLink(link);
        if (DiagramNode *target = link->target())
            target->removeLink(link);
        delete link;
    }
}

QPointF ApplicationNode::outlinePoint(const QPointF &towards) const
{
    const qreal distance = std::hypot(towards.x(), towards.y());
    if (distance == 0)
        return QPointF();
    // Scales the direction to length 25: (30, 40) has length 50, so it becomes (15, 20). The zero
    // direction was returned above, as it would divide by zero.
    return towards * (25 / distance);
}

QRectF ApplicationNode::boundingRect() const
{
    QRectF bounds;
    // After a change the painted and the measured label differ until the next paint, so both
    // count.
    for (const QRectF &part : {m_picture.rect(), m_paintedLabelRect, m_labelRect}) {
        if (!part.isNull())
            bounds = bounds.united(part);
    }
    return bounds;
}

void ApplicationNode::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const bool selected = option->state & QStyle::State_Selected;
    // The scale comes from the painter, so it follows the zoom of the view: at 0.3 the label is a
    // bar, at 0.4 it is text.
    if (QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform()) < detailScale) {
        m_picture.paint(painter, selected);
        paintLabelBar(painter, m_labelRect, selected);
        m_paintedLabelRect = m_labelRect;
        return;
    }
    paintLabel(painter, option);
    m_picture.paint(painter, selected);
}

void ApplicationNode::paintLabel(QPainter *painter, const QStyleOptionGraphicsItem *option)
{
    painter->setFont(m_labelFont);
    if (option->state & QStyle::State_Selected)
        paintLabelSelection(painter, option, m_labelRect);
    painter->drawStaticText(m_labelRect.topLeft(), m_label);
    m_paintedLabelRect = m_labelRect;
}
