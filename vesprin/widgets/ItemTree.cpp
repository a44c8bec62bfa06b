/*
 * Creates the rows of task and hub lists on demand: a single expansion and expandAll both end in
 * fillRowsOf, which asks the owning node for them.
 */
#include "widgets/ItemTree.h"

#include "model/Node.h"

#include <QKeyEvent>

ItemTree::ItemTree(QWidget* parent)
    : QTreeWidget(parent)
{
    connect(this, &QTreeWidget::itemExpanded, this, &ItemTree::fillRowsOf);
}

void ItemTree::expandAll()
{
    QList<QTreeWidgetItem*> pending{invisibleRootItem()};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeLast();
        // Filled before its children are queued, so that rows made just now are walked too.
        fillRowsOf(item);
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
    }
    QTreeWidget::expandAll();
}

void ItemTree::fillRowsOf(QTreeWidgetItem* item)
{
    const auto category = static_cast<TracerItem::TracerItemCategory>(item->data(0, TracerItem::categoryRole).toInt());
    if (category != TracerItem::TASKS && category != TracerItem::HUBS)
        return;
    // Both lists belong to their node.
    auto* owner = static_cast<TracerItem*>(item->data(0, TracerItem::itemRole).value<void*>());
    // The cast to Node rests on the category test above; the role must hold a TracerItem pointer
    // stored as void*.
    static_cast<Node*>(owner)->fillItemRows(category);
}

void ItemTree::contextMenuEvent(QContextMenuEvent* event)
{
    emit itemTree_contextMenu(event);
}

void ItemTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit itemTree_doubleClicked(event);
}

void ItemTree::keyPressEvent(QKeyEvent* event)
{
    emit itemTree_keyPressed(event);
    QTreeWidget::keyPressEvent(event);
}
