#pragma once

#include <QGraphicsObject>
#include <QList>

class DiagramLink;

// The base of every node item of both diagrams: a movable, selectable item
// drawn above the links, which keeps the link items that end at it and makes
// them follow while it is dragged. Its origin is the point that links aim at.
// Far out, where the scene paints its nodes itself (DiagramScene::drawItemsFarOut)
// and no view knows where, a node has its place repainted before it moves, hides
// or leaves, and when its selection changes.
class DiagramNode : public QGraphicsObject
{
public:
    // The type by which the scenes recognise node items, in both diagrams.
    enum { Type = UserType + 1 };

    DiagramNode();
    ~DiagramNode() override;

    int type() const override { return Type; }
    // The offset from the origin at which a link pointing towards the point (in
    // the item's coordinates) touches the node.
    virtual QPointF outlinePoint(const QPointF &towards) const = 0;

    // The links that end here, not owned; a link may be listed once per end.
    const QList<DiagramLink *> &links() const { return m_links; }
    void addLink(DiagramLink *link);
    // Removes every occurrence.
    void removeLink(DiagramLink *link);
    // Recomputes and repaints every link, in list order.
    void updateLinks();

protected:
    // The highlight behind a selected node's label, framed as the style frames focus.
    static void paintLabelSelection(QPainter *painter, const QStyleOptionGraphicsItem *option, const QRectF &label);
    // Far out, where text could not be read, the label drawn as a bar.
    static void paintLabelBar(QPainter *painter, const QRectF &label, bool selected);

    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void setLinksEndPressed(bool pressed);

    QList<DiagramLink *> m_links;
};
