/*
 * Links follow their nodes through the list each node keeps: a drag has the base class move the
 * selected items, after which every selected node recomputes its links from the new positions.
 * Presses and releases are passed on to the links, which drop their labels meanwhile. On entering
 * or leaving a diagram scene the node registers or unregisters itself, and it repaints its old
 * place before a change takes effect. Two static helpers draw the label background, as a framed
 * highlight or as a plain bar.
 */
#include "project/scenes/DiagramNode.h"

#include "project/scenes/DiagramLink.h"
#include "project/scenes/DiagramScene.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionGraphicsItem>

DiagramNode::DiagramNode()
{
    // Without ItemSendsGeometryChanges, itemChange() would not hear of position changes and the
    // old place would not be repainted.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setZValue(1.0);
}

DiagramNode::~DiagramNode()
{
    // Once the base destructor runs, this class's itemChange() is out of reach, so the scene has
    // to forget the node here.
    if (auto *diagram = qobject_cast<DiagramScene *>(scene()))
        diagram->nodeLeft(this);
}

QVariant DiagramNode::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionChange || change == ItemVisibleChange || change == ItemSceneChange
        || change == ItemSelectedHasChanged) {
        // For a move, sceneBoundingRect() still gives the old place, as the new position is only
        // in value so far.
        if (QGraphicsScene *shown = scene())
            shown->update(sceneBoundingRect());
    }
    if (change == ItemSceneChange) {
        if (auto *diagram = qobject_cast<DiagramScene *>(scene()))
            diagram->nodeLeft(this);
    }
    const QVariant result = QGraphicsObject::itemChange(change, value);
    if (change == ItemSceneHasChanged) {
        if (auto *diagram = qobject_cast<DiagramScene *>(scene()))
            diagram->nodeEntered(this);
    }
    return result;
}

void DiagramNode::addLink(DiagramLink *link)
{
    m_links.append(link);
}

void DiagramNode::removeLink(DiagramLink *link)
{
    m_links.removeAll(link);
}

void DiagramNode::paintLabelSelection(QPainter *painter, const QStyleOptionGraphicsItem *option, const QRectF &label)
{
    // Whole pixels, one wider on each side: a label at (10.4, 5.6) sized 30.2 by 12 gives a frame
    // at (9, 5) sized 32 by 14.
    const QRect frame =
        QRect(qRound(label.x()), qRound(label.y()), qRound(label.width()), qRound(label.height())).adjusted(-1, -1, 1, 1);
    const QColor highlight = option->palette.color(QPalette::Active, QPalette::Highlight);
    painter->fillRect(frame, highlight);
    painter->setPen(option->palette.color(QPalette::Active, QPalette::HighlightedText));
    QStyleOptionFocusRect focus;
    // This copies the common part of the option, rectangle and state included, so both have to be
    // adjusted after it. Some styles draw the focus frame only with State_KeyboardFocusChange set.
    static_cast<QStyleOption &>(focus) = *option;
    focus.rect = frame;
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    focus.backgroundColor = highlight;
    QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
}

void DiagramNode::paintLabelBar(QPainter *painter, const QRectF &label, bool selected)
{
    // The middle 40 percent of the height: a label 10 high becomes a bar 4 high, starting 3 below
    // its top.
    const QRectF bar = label.adjusted(0, label.height() * 0.3, 0, -label.height() * 0.3);
    // A bar of a pixel or two needs no antialiasing, and fills much quicker without.
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    if (antialiased)
        painter->setRenderHint(QPainter::Antialiasing, false);
    if (selected)
        painter->fillRect(bar, QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    else
        painter->fillRect(bar, QColor(0x2b, 0x4a, 0x6f));
    if (antialiased)
        painter->setRenderHint(QPainter::Antialiasing, true);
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
    // The base class goes first: it settles the selection and may accept the event, which would
    // undo an earlier ignore().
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
    // All selected nodes have moved, not just the one under the mouse. The selection may hold
    // links too, so the type test has to precede the cast.
    for (QGraphicsItem *item : scene()->selectedItems()) {
        if (item->type() == type())
            static_cast<DiagramNode *>(item)->updateLinks();
    }
}
