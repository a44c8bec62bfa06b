/*
 * Ties a block to its lane and to the scene. Changing the moving flag lays out the lane at once,
 * and a block being destroyed has the scene drop its pointer to it.
 */
#include "editor/widgets/flow/Block.h"

#include "editor/widgets/flow/FlowScene.h"
#include "editor/widgets/flow/LayoutThread.h"

#include <QPainter>

Block::Block()
{
    setFlags(ItemIsMovable | ItemIsSelectable);
}

Block::~Block()
{
    if (auto *flowScene = dynamic_cast<FlowScene *>(scene()))
        flowScene->forget(this);
}

QList<LayoutThread *> Block::lanes() const
{
    return {};
}

void Block::setThread(LayoutThread *thread)
{
    lane = thread;
}

void Block::setMoving(bool on)
{
    moving = on;
    if (lane)
        lane->layout();
}

// Searches the block's lanes, then recursively the lanes of the blocks in them. FlowScene refuses
// a drop by it, as a block inside its own branch would make the layout recurse without end.
bool Block::encloses(const LayoutThread *thread) const
{
    for (LayoutThread *own : lanes()) {
        if (own == thread)
            return true;
        for (int i = 0; i < own->count(); ++i)
            if (own->at(i)->encloses(thread))
                return true;
    }
    return false;
}

void Block::paintSelection(QPainter *painter) const
{
    if (!isSelected())
        return;
    const QColor blue(30, 110, 220);
    painter->setPen(QPen(blue, 1.5));
    painter->setBrush(QColor(blue.red(), blue.green(), blue.blue(), 40));
    painter->drawPath(shape());
}
