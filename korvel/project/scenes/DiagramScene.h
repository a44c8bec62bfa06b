#pragma once

#include "project/scenes/DiagramPositions.h"
#include "project/scenes/LinkSketch.h"
#include "project/scenes/SlotList.h"

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QSet>

class DiagramLink;
class DiagramNode;
class FakeLink;
class QUndoStack;

// The scene both diagrams derive from. It interprets presses, drags and releases
// by the current tool: in selection mode it selects, reports clicks and records
// a finished drag of nodes as one undoable move; in insertion mode a click
// inserts; in the link modes a drag from one node to another, shown by a rubber
// band, inserts a link. What a click means to the diagram, what is inserted and
// where commands go is left to the subclasses.
class DiagramScene : public QGraphicsScene
{
    Q_OBJECT
public:
    enum Mode { Selection = 0, Insertion = 1, UnidirectionalLink = 2, BidirectionalLink = 3 };

    explicit DiagramScene(QObject *parent);
    ~DiagramScene() override;

    int mode() const { return m_mode; }
    virtual void setMode(int mode);
    // Among the items whose shape holds the point, topmost first, the first of
    // that type; null when none.
    QGraphicsItem *typedItemAt(const QPointF &pos, int type) const;
    // The distances from the last node press to the edges of that node's bounding
    // rectangle in scene units, for the view's edge scrolling.
    void grabMargins(qreal *left, qreal *right, qreal *top, qreal *bottom) const;
    FakeLink *fakeLink() const { return m_fakeLink; }
    // The link items in the scene, kept by the links themselves as they come and go.
    const QSet<DiagramLink *> &linkItems() const { return m_links; }
    void linkEntered(DiagramLink *link);
    void linkLeft(DiagramLink *link);
    // A link moved, bent, went or was shown or hidden: its sketch follows
    // and its place is drawn anew.
    void linkChanged(DiagramLink *link);
    // The node items in the scene, kept by the nodes themselves as they come and go.
    void nodeEntered(DiagramNode *node);
    void nodeLeft(DiagramNode *node);

    // Far out, what lies on the background in the area (in scene coordinates):
    // the nodes, the selected links and the rubber band, each painted as the
    // view would paint it, without the view's visit of every item. The painter
    // maps scene coordinates to the widget's.
    void drawItemsFarOut(QPainter *painter, const QRectF &area, QWidget *widget);

    // While a view repaints, the labels whose pictures must be rendered anew (after
    // a zoom, or when first shown) share a few milliseconds; the others show their
    // old picture scaled, or nothing yet, and are rendered in the next repaints.
    // Outside a view's repaint (the scene rendered into a picture) every label is
    // rendered at once.
    void beginRepaint();
    void endRepaint();
    bool mayRenderLabel();
    // A label not rendered in this repaint asks for another.
    void labelLeftForLater() { m_labelsLeft = true; }
    bool labelsLeftForLater() const { return m_labelsLeft; }
    void setLabelRenderBudget(qint64 nanoseconds) { m_labelRenderBudget = nanoseconds; }

    // Adds the node items, each bound to its object and named as in the position
    // file, placed as its lines say and the others at their default places; gives
    // the names whose lines were too far out to be used.
    QStringList addPlacedNodes(const QList<DiagramNode *> &items, const QStringList &names,
                               const QList<DiagramPositions::Line> &lines);

    // What each diagram supplies.
    virtual QUndoStack *undoStack() = 0;
    virtual void nodeClicked(DiagramNode *node, const QPoint &screenPos) = 0;
    virtual void nodeContextMenu(DiagramNode *node, QGraphicsSceneMouseEvent *event) = 0;
    virtual void linkClicked(DiagramLink *link, const QPoint &screenPos) = 0;
    virtual void nothingClicked() = 0;
    virtual void insertNodeAt(const QPointF &scenePos, const QPoint &screenPos) = 0;
    virtual void insertLinkBetween(DiagramNode *source, DiagramNode *target, const QPoint &screenPos) = 0;

signals:
    // After every press in selection mode and every release: whether anything is selected.
    void selectedChanged(bool selected);
    // After an insertion and after every link drag: the tool goes back to selection.
    void resetInstrument();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    // Where links are hairlines, the lines of all links in the area as one sketch, under the nodes.
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    void pressInSelection(QGraphicsSceneMouseEvent *event);
    void startLinkDrag(QGraphicsSceneMouseEvent *event);
    void finishLinkDrag(QGraphicsSceneMouseEvent *event);
    void finishMove(QGraphicsSceneMouseEvent *event);
    DiagramNode *nodeAt(const QPointF &pos) const;
    // Far out, where the background draws the links, their items have no contents
    // for a view to visit, but for those selected then.
    void simplifyLinks(bool simplified);

    int m_mode = Selection;
    QPointF m_pressPos;
    bool m_moving = false;
    DiagramNode *m_linkSource = nullptr;
    FakeLink *m_fakeLink;
    qreal m_grabLeft = 0;
    qreal m_grabRight = 0;
    qreal m_grabTop = 0;
    qreal m_grabBottom = 0;
    QSet<DiagramLink *> m_links;
    // Side by side, so that painting them all far out walks through memory in order.
    SlotList<DiagramNode *, DiagramNode *> m_nodes;
    LinkSketch m_sketch;
    bool m_repainting = false;
    bool m_labelsLeft = false;
    // Started by the first label rendered in a repaint.
    QElapsedTimer m_labelRenderClock;
    qint64 m_labelRenderBudget = 2'000'000;
    bool m_linksSimplified = false;
};
