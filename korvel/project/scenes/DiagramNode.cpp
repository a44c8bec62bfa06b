#include "project/scenes/DiagramNode.h"

#include "project/scenes/DiagramLink.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

DiagramNode::DiagramNode()
{
    setFlags(ItemIsMovable | ItemIsSelectable);
    setZValue(1.0);
}

void DiagramNode::addLink(DiagramLink *link)
{
    m_links.append(link);
}

void DiagramNode::removeLink(DiagramLink *link)
{
    m_links.removeAll(link);
}

void DiagramNode::updateLinks()
{
    for (DiagramLink *link : qAsConst(m_links)) {
        link->updatePosition();
        link->update();
    }
}

void DiagramNode::setLinksEndPressed(bool pressed)
{
    for (DiagramLink *link : qAsConst(m_links))
        link->setEndPressed(pressed);
}

void DiagramNode::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsObject::mousePressEvent(event);
    update();
    if (event->buttons() & Qt::LeftButton)
        setLinksEndPressed(true);
    // The scene shows the context menu of a right press itself; the node is not dragged.
    if (event->buttons() & Qt::RightButton)
        event->ignore();
}

void DiagramNode::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsObject::mouseReleaseEvent(event);
    update();
    setLinksEndPressed(false);
}

void DiagramNode::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsObject::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton) || !scene())
        return;
    for (QGraphicsItem *item : scene()->selectedItems()) {
        if (item->type() == type())
            static_cast<DiagramNode *>(item)->updateLinks();
    }
}
