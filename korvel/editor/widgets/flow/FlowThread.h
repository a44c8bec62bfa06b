#pragma once

#include "editor/widgets/flow/LayoutThread.h"

class FlowLink;

// A lane with an arrow above each block and one below the last (the tail),
// which reaches tailExtra further down: a branch's tail is stretched to the
// line where it joins its neighbour. The lane owns its arrows' places; the
// scene owns the arrows.
class FlowThread : public LayoutThread
{
public:
    explicit FlowThread(QGraphicsScene *scene);

    void insert(int index, Block *block) override;
    void append(Block *block) override;
    // A moving block's arrow is hidden and the arrow below it stretches over
    // its place, so the blocks after it stay where they were.
    void layout() override;
    // Also deletes the arrow above the block.
    void remove(int index) override;

    // The index a block dropped on the arrow takes: the arrow's index, the
    // number of blocks for the tail, -1 for an arrow of another lane.
    int indexOfLink(FlowLink *link) const;
    FlowLink *linkAt(int index) const { return links.at(index); }
    FlowLink *tail() const { return tailLink; }
    float tailExtension() const { return tailExtra; }
    void setTailExtra(int extra);

private:
    FlowLink *newLink();

    QList<FlowLink *> links;
    FlowLink *tailLink;
    float tailExtra = 0;
};
