/*
 * Handles the mouse in a diagram according to the mode, and shares the painting of links with the
 * link items. A press selects and may start a move, or starts dragging a placeholder link; the
 * release turns that into an undo command or a call to an insertion hook. Links and nodes register
 * themselves on entering, which keeps the sets behind the line sketch and the far-out painting
 * current. During a repaint drawBackground() runs before the items, so it decides there whether
 * links paint themselves, while beginRepaint() and mayRenderLabel() spread label rendering over
 * several repaints.
 */
#include "project/scenes/DiagramScene.h"

#include "project/scenes/DiagramLink.h"
#include "project/scenes/DiagramNode.h"
#include "project/scenes/FakeLink.h"
#include "project/scenes/MoveNodes.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QUndoStack>

DiagramScene::DiagramScene(QObject *parent)
    : QGraphicsScene(parent)
    , m_fakeLink(new FakeLink)
{
    // One placeholder serves every link drag. The scene owns it from here on, and it stays hidden
    // until startLinkDrag().
    addItem(m_fakeLink);
    m_fakeLink->hide();
    m_fakeLink->setPos(0, 0);
}

DiagramScene::~DiagramScene()
{
    // The items go while the scene still knows its links.
    clear();
}

void DiagramScene::setMode(int mode)
{
    m_mode = mode;
}

QGraphicsItem *DiagramScene::typedItemAt(const QPointF &pos, int type) const
{
    // Descending order puts the topmost item first, so the first match is the one the user sees.
    for (QGraphicsItem *item : items(pos, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
        if (item->type() == type)
            return item;
    }
    return nullptr;
}

DiagramNode *DiagramScene::nodeAt(const QPointF &pos) const
{
    return static_cast<DiagramNode *>(typedItemAt(pos, DiagramNode::Type));
}

// The items and names run in parallel, since the placement answers by index.
QStringList DiagramScene::addPlacedNodes(const QList<DiagramNode *> &items, const QStringList &names,
                                         const QList<DiagramPositions::Line> &lines)
{
    QVector<QRectF> shapes;
    shapes.reserve(items.size());
    for (const DiagramNode *item : items)
        shapes.append(item->boundingRect());
    const DiagramPositions::Placement placement = DiagramPositions::place(names, shapes, lines);
    for (int i = 0; i < items.size(); ++i) {
        items.at(i)->setPos(placement.positions.at(i));
        addItem(items.at(i));
    }
    return placement.farOff;
}

void DiagramScene::grabMargins(qreal *left, qreal *right, qreal *top, qreal *bottom) const
{
    *left = m_grabLeft;
    *right = m_grabRight;
    *top = m_grabTop;
    *bottom = m_grabBottom;
}

void DiagramScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // While a link is being dragged, a press of another button must not start anything else; the
    // drag ends at a release.
    if (m_linkSource)
        return;
    switch (m_mode) {
    case Selection:
        pressInSelection(event);
        break;
    case UnidirectionalLink:
    case BidirectionalLink:
        startLinkDrag(event);
        break;
    default:
        // An insertion follows at the release.
        event->accept();
        break;
    }
}

void DiagramScene::pressInSelection(QGraphicsSceneMouseEvent *event)
{
    // The base class updates the selection first, so the signal and the hooks below see the new
    // one.
    QGraphicsScene::mousePressEvent(event);
    emit selectedChanged(!selectedItems().isEmpty());
    m_pressPos = event->scenePos();
    DiagramNode *node = nodeAt(m_pressPos);
    if (!node) {
        if (auto *link = static_cast<DiagramLink *>(typedItemAt(m_pressPos, DiagramLink::Type))) {
            linkClicked(link, event->screenPos());
        } else {
            clearSelection();
            nothingClicked();
        }
        return;
    }
    nodeClicked(node, event->screenPos());
    // Returning before m_moving is set keeps a right press from ending in a move command.
    if (event->button() == Qt::RightButton) {
        nodeContextMenu(node, event);
        return;
    }
    m_moving = true;
    const QRectF bounds = node->mapRectToScene(node->boundingRect());
    // The distances from the press to the node's edges: for a node 40 wide at x = 100, a press at
    // 110 gives 10 to the left and 30 to the right.
    m_grabLeft = m_pressPos.x() - bounds.x();
    m_grabTop = m_pressPos.y() - bounds.y();
    m_grabRight = bounds.width() - m_grabLeft;
    m_grabBottom = bounds.height() - m_grabTop;
}

void DiagramScene::startLinkDrag(QGraphicsSceneMouseEvent *event)
{
    // Null on empty ground, and then no drag begins.
    m_linkSource = nodeAt(event->scenePos());
    if (m_linkSource) {
        m_fakeLink->setSource(m_linkSource);
        m_fakeLink->setBidirectional(m_mode == BidirectionalLink);
        m_fakeLink->setEndPoint(m_linkSource->pos());
        m_fakeLink->show();
        clearSelection();
        nothingClicked();
    }
    event->accept();
}

void DiagramScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // The base class is left out here, so nodes stay put while a link is drawn.
    if (m_linkSource)
        m_fakeLink->setEndPoint(event->scenePos());
    else
        QGraphicsScene::mouseMoveEvent(event);
}

void DiagramScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    emit selectedChanged(!selectedItems().isEmpty());
    if (m_mode == Insertion) {
        insertNodeAt(event->scenePos(), event->screenPos());
        emit resetInstrument();
    }
    if (m_linkSource) {
        finishLinkDrag(event);
        return;
    }
    if (m_moving)
        finishMove(event);
}

void DiagramScene::finishLinkDrag(QGraphicsSceneMouseEvent *event)
{
    DiagramNode *target = nodeAt(event->scenePos());
    DiagramNode *source = m_linkSource;
    m_fakeLink->hide();
    // The drag is over before the hook runs, so events handled during it do not find one still
    // going on. A release on empty ground or on the source itself inserts nothing but still resets
    // the instrument.
    m_linkSource = nullptr;
    if (target && target != source)
        insertLinkBetween(source, target, event->screenPos());
    emit resetInstrument();
}

void DiagramScene::finishMove(QGraphicsSceneMouseEvent *event)
{
    m_moving = false;
    const QPointF released = event->scenePos();
    const QList<QGraphicsItem *> selection = selectedItems();
    // A press and release at the same point is a plain click and leaves no entry on the undo
    // stack.
    const bool moved = qAbs(released.x() - m_pressPos.x()) > 1e-12 || qAbs(released.y() - m_pressPos.y()) > 1e-12;
    if (!moved || selection.isEmpty())
        return;
    auto *move = new MoveNodes(selection, m_pressPos, released);
    // The drag has moved the nodes already: the command starts from where they were.
    move->undo();
    // push() calls redo(), which carries out the move again.
    undoStack()->push(move);
}

void DiagramScene::linkEntered(DiagramLink *link)
{
    m_links.insert(link);
    // simplifyLinks() returns early while the mode stays the same, so a newcomer has to be given
    // the current state here.
    link->setFlag(QGraphicsItem::ItemHasNoContents, m_linksSimplified);
    m_sketch.update(link);
}

void DiagramScene::linkLeft(DiagramLink *link)
{
    // Does nothing for a link that is not registered. The link is taken out of the set before
    // linkChanged(), which for that reason drops it from the sketch and does not update it.
    if (m_links.remove(link))
        linkChanged(link);
}

void DiagramScene::nodeEntered(DiagramNode *node)
{
    m_nodes.insert(node, node);
}

void DiagramScene::nodeLeft(DiagramNode *node)
{
    m_nodes.take(node);
}

void DiagramScene::linkChanged(DiagramLink *link)
{
    if (m_links.contains(link))
        m_sketch.update(link);
    else
        m_sketch.remove(link);
    // A link without both ends has an empty rectangle, and invalidating a null one would redraw
    // the whole scene.
    if (link->source() && link->target())
        invalidate(link->sceneBoundingRect(), QGraphicsScene::BackgroundLayer);
}

void DiagramScene::simplifyLinks(bool simplified)
{
    if (simplified == m_linksSimplified)
        return;
    m_linksSimplified = simplified;
    // Links with this flag are skipped by the scene's painting, which saves a call for each; a
    // selected one still has its own line to draw.
    for (DiagramLink *link : qAsConst(m_links))
        link->setFlag(QGraphicsItem::ItemHasNoContents, simplified && !link->isSelected());
}

void DiagramScene::beginRepaint()
{
    m_repainting = true;
    m_labelsLeft = false;
    // An invalid clock means that no label has been rendered in this repaint yet.
    m_labelRenderClock.invalidate();
}

void DiagramScene::endRepaint()
{
    m_repainting = false;
}

bool DiagramScene::mayRenderLabel()
{
    if (!m_repainting)
        return true;
    // The first label of a repaint is always rendered, so that every repaint gets on.
    if (!m_labelRenderClock.isValid()) {
        m_labelRenderClock.start();
        return true;
    }
    // The time counts from the start of the first label: if that one alone uses up the budget, the
    // others wait for a later repaint.
    return m_labelRenderClock.nsecsElapsed() < m_labelRenderBudget;
}

void DiagramScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    QGraphicsScene::drawBackground(painter, rect);
    // At a scale of 0.3 links are simplified and the sketch draws their lines; at 0.7 the sketch
    // still does, but the items add heads and labels; at 2 the items draw everything.
    simplifyLinks(!DiagramLink::isDetailed(painter));
    if (DiagramLink::isSketched(painter))
        m_sketch.draw(painter, rect);
}

void DiagramScene::drawItemsFarOut(QPainter *painter, const QRectF &area, QWidget *widget)
{
    // Kept because each item replaces the painter's transform with its own, followed by this one.
    const QTransform view = painter->worldTransform();
    QStyleOptionGraphicsItem option;
    option.palette = widget->palette();
    // Far out, items paint without leaving state behind that the next one relies
    // on: the painter is kept once for all of them. Pictures copied unscaled and
    // bars a pixel or two high need no antialiasing, and go much quicker without.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const auto paintItem = [&](QGraphicsItem *item) {
        if (!item->isVisible())
            return;
        const QRectF bounds = item->boundingRect();
        const QTransform toScene = item->sceneTransform();
        if (!area.intersects(toScene.mapRect(bounds)))
            return;
        // One option serves all items, so its state has to start afresh for each.
        option.state = QStyle::State_None;
        if (item->isEnabled())
            option.state |= QStyle::State_Enabled;
        if (item->isSelected())
            option.state |= QStyle::State_Selected;
        option.rect = bounds.toAlignedRect();
        option.exposedRect = bounds;
        painter->setWorldTransform(toScene * view);
        // Calling paint() directly passes over ItemHasNoContents, so the flag set by
        // simplifyLinks() does not hide a selected link here.
        item->paint(painter, &option, widget);
    };
    // Links under the nodes, as the scene stacks them.
    for (QGraphicsItem *item : selectedItems()) {
        if (item->type() == DiagramLink::Type)
            paintItem(item);
    }
    for (DiagramNode *node : m_nodes.values())
        paintItem(node);
    // Painted last, above the nodes, and skipped as invisible unless a link is being dragged.
    paintItem(m_fakeLink);
    painter->restore();
}
