/*
 * Turns mouse events into moves of blocks between lanes. A press notes the block, the first move
 * with the button held marks it as moving, further moves highlight the arrow below the mouse, and
 * the release drops the block and lays out the chart. The noted block and the hovered arrow are
 * raw pointers, which forget clears when their item is destroyed.
 */
#include "editor/widgets/flow/FlowScene.h"

#include "editor/widgets/flow/Block.h"
#include "editor/widgets/flow/FlowLink.h"
#include "editor/widgets/flow/FlowThread.h"

#include <QGraphicsSceneMouseEvent>

FlowScene::FlowScene(QObject *parent)
    : QGraphicsScene(parent)
{
    // The root is a plain lane without arrows, so nothing can be dropped into it.
    threads.push_back(std::make_unique<LayoutThread>(this));
    rootThread = threads.back().get();
}

// The items go first, while the lanes they point to are still there.
FlowScene::~FlowScene()
{
    clear();
}

FlowThread *FlowScene::newThread()
{
    auto *thread = new FlowThread(this);
    threads.emplace_back(thread);
    return thread;
}

QGraphicsItem *FlowScene::topItemOfType(QPointF scenePos, int type) const
{
    return topItemWhere(scenePos, [type](QGraphicsItem *item) { return item->type() == type; });
}

QGraphicsItem *FlowScene::topItemWhere(QPointF scenePos, const std::function<bool(QGraphicsItem *)> &wanted) const
{
    for (QGraphicsItem *item : items(scenePos))
        if (item->isVisible() && wanted(item))
            return item;
    return nullptr;
}

void FlowScene::forget(const QGraphicsItem *item)
{
    if (item == hoveredLink)
        hoveredLink = nullptr;
    if (item == selectedBlock)
        selectedBlock = nullptr;
}

void FlowScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Goes first, because it selects the item and makes it the mouse grabber, both read below.
    QGraphicsScene::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    pressed = true;
    // The block under the mouse, not any other one a Ctrl+click kept selected.
    auto *block = qgraphicsitem_cast<Block *>(mouseGrabberItem());
    if (block && block->isSelected())
        selectedBlock = block;
}

void FlowScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (selectedBlock && pressed && (event->buttons() & Qt::LeftButton)) {
        // The block is dragged alone.
        clearSelection();
        selectedBlock->setSelected(true);
        selectedBlock->setMoving(true);
        // Keeps the start of the drag to one run per press.
        pressed = false;
    }
    hover(dropTargetAt(event->scenePos()));
    QGraphicsScene::mouseMoveEvent(event);
}

void FlowScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (selectedBlock) {
        if (selectedBlock->isMoving() && hoveredLink)
            dropOnHoveredLink();
        // After a drop this lays out the new lane, otherwise the old one, and so puts the block in
        // its place.
        selectedBlock->setMoving(false);
        selectedBlock = nullptr;
        // A drop changes the heights of the lanes it touches and of the conditions and the
        // function around them; laying out from the root brings them all up to date.
        rootThread->layout();
    }
    pressed = false;
    QGraphicsScene::mouseReleaseEvent(event);
}

FlowLink *FlowScene::dropTargetAt(QPointF scenePos) const
{
    return static_cast<FlowLink *>(topItemWhere(scenePos, [this](QGraphicsItem *item) {
        // Testing both here lets the search pass over a refused arrow to one beneath it.
        return item->type() == FlowLink::Type && accepts(static_cast<FlowLink *>(item));
    }));
}

bool FlowScene::accepts(FlowLink *link) const
{
    // Outside a drag any arrow may be highlighted.
    if (!selectedBlock || !selectedBlock->isMoving())
        return true;
    return !selectedBlock->encloses(link->thread());
}

void FlowScene::hover(FlowLink *link)
{
    if (link == hoveredLink)
        return;
    if (hoveredLink)
        hoveredLink->setHighlighted(false);
    hoveredLink = link;
    if (hoveredLink)
        hoveredLink->setHighlighted(true);
}

void FlowScene::dropOnHoveredLink()
{
    FlowLink *link = hoveredLink;
    auto *target = dynamic_cast<FlowThread *>(link->thread());
    LayoutThread *source = selectedBlock->thread();
    if (!target || !source)
        return;
    hover(nullptr);
    source->remove(source->indexOf(selectedBlock));
    // The index is looked up after the removal, which shifts later arrows in the same lane. With
    // A, B, C and A dropped on C's arrow, that arrow is now at 1, which gives B, A, C.
    target->insert(target->indexOfLink(link), selectedBlock);
}
