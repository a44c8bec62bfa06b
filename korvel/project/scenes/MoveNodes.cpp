/*
 * Applies a drag as a relative shift, so redo() and undo() differ only in the sign they pass to
 * moveBy().
 */
#include "project/scenes/MoveNodes.h"

#include "project/scenes/DiagramNode.h"

MoveNodes::MoveNodes(const QList<QGraphicsItem *> &items, const QPointF &from, const QPointF &to)
    : QUndoCommand(QStringLiteral("move node"))
    , m_items(items)
    , m_from(from)
    , m_to(to)
{
}

void MoveNodes::undo()
{
    moveBy(m_from - m_to);
}

void MoveNodes::redo()
{
    moveBy(m_to - m_from);
}

void MoveNodes::moveBy(const QPointF &displacement)
{
    for (QGraphicsItem *item : qAsConst(m_items)) {
        if (item->type() != DiagramNode::Type)
            continue;
        auto *node = static_cast<DiagramNode *>(item);
        // Added to the current position: a drag from (10, 10) to (30, 5) adds (20, -5), and undo
        // (-20, 5).
        node->setPos(node->pos() + displacement);
        node->updateLinks();
    }
}
