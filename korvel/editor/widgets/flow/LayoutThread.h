#pragma once

#include <QList>
#include <QPointF>

class Block;
class QGraphicsScene;

// A lane: blocks stacked downwards from an origin, spacing apart. The lane adds
// the blocks it takes to its scene, which owns them; removing a block from the
// lane leaves it in the scene.
class LayoutThread
{
public:
    explicit LayoutThread(QGraphicsScene *scene);
    virtual ~LayoutThread();
    LayoutThread(const LayoutThread &) = delete;
    LayoutThread &operator=(const LayoutThread &) = delete;

    // Puts the block at the index (an index past the end appends it) and lays out.
    virtual void insert(int index, Block *block);
    virtual void append(Block *block);
    // Places every block but a moving one, whose place stays where it was.
    virtual void layout();
    // Takes the block at a valid index out of the lane, without laying out;
    // the block keeps its lane until it is inserted elsewhere.
    virtual void remove(int index);

    int indexOf(Block *block) const;
    int count() const { return blocks.size(); }
    Block *at(int index) const { return blocks.at(index); }
    // The blocks' heights and a spacing above each block and below the last.
    float height() const;
    QPointF origin() const { return QPointF(x, y); }
    int laneSpacing() const { return spacing; }
    // Moves the lane's top to the point and lays out.
    void setOrigin(QPointF pos);

protected:
    bool isValidIndex(int index) const { return index >= 0 && index < blocks.size(); }

    QList<Block *> blocks;
    QGraphicsScene *scene;
    double x = 0;
    double y = 0;
    int spacing = 20;
};
