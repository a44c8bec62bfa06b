#pragma once

#include <QGraphicsScene>

#include <functional>
#include <memory>
#include <vector>

class Block;
class FlowLink;
class FlowThread;
class LayoutThread;

// The scene of a flow chart. Its root lane holds the function blocks; the
// scene owns every lane made for it and every item in it.
//
// A block is dragged with the left button: its lane leaves its place open,
// the arrow under the mouse that could take the block is drawn in red, and
// releasing there moves the block to that arrow's place. Released anywhere
// else, the block goes back to its place. A block is never dropped into a lane
// of its own (a branch of a condition, at any depth).
class FlowScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit FlowScene(QObject *parent = nullptr);
    ~FlowScene() override;

    LayoutThread *root() const { return rootThread; }
    // A new flow lane that lives as long as the scene.
    FlowThread *newThread();
    // The topmost visible item at the point whose shape holds it and whose
    // type() is the type, or null.
    QGraphicsItem *topItemOfType(QPointF scenePos, int type) const;
    FlowLink *highlightedLink() const { return hoveredLink; }
    Block *draggedBlock() const { return selectedBlock; }

    // Called by an item that goes, so that the scene keeps no pointer to it.
    void forget(const QGraphicsItem *item);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QGraphicsItem *topItemWhere(QPointF scenePos, const std::function<bool(QGraphicsItem *)> &wanted) const;
    // The topmost arrow at the point on which the dragged block may be dropped.
    FlowLink *dropTargetAt(QPointF scenePos) const;
    bool accepts(FlowLink *link) const;
    void hover(FlowLink *link);
    // Takes the dragged block out of its lane into the hovered arrow's place.
    void dropOnHoveredLink();

    Block *selectedBlock = nullptr;
    FlowLink *hoveredLink = nullptr;
    bool pressed = false;
    LayoutThread *rootThread;
    std::vector<std::unique_ptr<LayoutThread>> threads;
};
