#pragma once

#include <QList>
#include <QPointF>
#include <QUndoCommand>

class QGraphicsItem;

// A finished drag of the selected nodes, as one undoable step. It moves the node
// items among its items by the drag's displacement and makes their links follow;
// the links among the items are skipped. It never merges with another move.
class MoveNodes : public QUndoCommand
{
public:
    MoveNodes(const QList<QGraphicsItem *> &items, const QPointF &from, const QPointF &to);

    void undo() override;
    void redo() override;

private:
    void moveBy(const QPointF &displacement);

    QList<QGraphicsItem *> m_items;
    QPointF m_from;
    QPointF m_to;
};
