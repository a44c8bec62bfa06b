/*
 * Keeps one arrow per block in links, at the block's index, plus the tail. Insert and remove
 * change both lists together, since layout reads them by the same index.
 */
#include "editor/widgets/flow/FlowThread.h"

#include "editor/widgets/flow/Block.h"
#include "editor/widgets/flow/FlowLink.h"

#include <QGraphicsScene>

FlowThread::FlowThread(QGraphicsScene *scene)
    : LayoutThread(scene)
    , tailLink(newLink())
{
}

FlowLink *FlowThread::newLink()
{
    auto *link = new FlowLink(spacing);
    link->setThread(this);
    scene->addItem(link);
    return link;
}

void FlowThread::insert(int index, Block *block)
{
    // The arrow goes in first, because the base insert ends by calling layout, which needs an
    // arrow for each block.
    links.insert(qBound(0, index, links.size()), newLink());
    LayoutThread::insert(index, block);
}

void FlowThread::append(Block *block)
{
    insert(blocks.size(), block);
}

// The gap collects the room of moving blocks for the next arrow. With three blocks 20 high from 0
// and the middle one moving, the third's arrow starts at 40, is 60 long, and the block stays at
// 100.
void FlowThread::layout()
{
    double top = y;
    double gap = 0;
    for (int i = 0; i < blocks.size(); ++i) {
        Block *block = blocks.at(i);
        FlowLink *link = links.at(i);
        if (block->isMoving()) {
            link->hide();
            gap += block->height() + spacing;
            continue;
        }
        link->show();
        link->setPos(x, top);
        link->setLength(int(spacing + gap));
        block->setPosition(QPointF(x, top + spacing + gap));
        top += gap + block->height() + spacing;
        gap = 0;
    }
    tailLink->setPos(x, top);
    tailLink->setLength(int(spacing + tailExtra + gap));
}

void FlowThread::remove(int index)
{
    if (!isValidIndex(index))
        return;
    delete links.takeAt(index);
    LayoutThread::remove(index);
}

int FlowThread::indexOfLink(FlowLink *link) const
{
    if (link == tailLink)
        return blocks.size();
    return links.indexOf(link);
}

// Only stores the value; the arrow changes at the next layout.
void FlowThread::setTailExtra(int extra)
{
    tailExtra = extra;
}
