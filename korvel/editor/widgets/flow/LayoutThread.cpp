/*
 * Stacks blocks below an origin, and reaches nested lanes through the blocks' setPosition and
 * height. The calls to layout are virtual, so a lane with arrows places those as well.
 */
#include "editor/widgets/flow/LayoutThread.h"

#include "editor/widgets/flow/Block.h"

#include <QGraphicsScene>

LayoutThread::LayoutThread(QGraphicsScene *scene)
    : scene(scene)
{
}

LayoutThread::~LayoutThread() = default;

void LayoutThread::insert(int index, Block *block)
{
    // A block moved from another lane is already in the scene.
    if (block->scene() != scene)
        scene->addItem(block);
    blocks.insert(qBound(0, index, blocks.size()), block);
    block->setThread(this);
    layout();
}

void LayoutThread::append(Block *block)
{
    insert(blocks.size(), block);
}

void LayoutThread::layout()
{
    double top = y;
    for (Block *block : qAsConst(blocks)) {
        if (block->isMoving()) {
            // Called for its side effect: a condition lays out its branches.
            block->height();
            continue;
        }
        block->setPosition(QPointF(x, top + spacing));
        top += block->height() + spacing;
    }
}

void LayoutThread::remove(int index)
{
    if (isValidIndex(index))
        blocks.removeAt(index);
}

int LayoutThread::indexOf(Block *block) const
{
    return blocks.indexOf(block);
}

float LayoutThread::height() const
{
    // Two blocks of 20 give 60 + 40 = 100, an empty lane 20.
    float sum = (blocks.size() + 1) * spacing;
    for (Block *block : blocks)
        sum += block->height();
    return sum;
}

void LayoutThread::setOrigin(QPointF pos)
{
    x = pos.x();
    y = pos.y();
    layout();
}
