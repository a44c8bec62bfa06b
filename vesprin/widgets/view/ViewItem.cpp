/*
 * Builds the rows of the chart's tree and numbers them. A group row owns copies of the rows added
 * to it and keeps a hash from id to row beside them, so adding and removing must keep the vector,
 * the hash and the children's own row fields in step. Neither touches the tree-wide numbers, which
 * come from a numberRows pass.
 */
#include "widgets/view/ViewItem.h"

#include "model/Hub.h"
#include "model/ShownName.h"
#include "model/Task.h"

ViewItem::ViewItem(Kind kind, int id, ViewItem* parent)
    : kind(kind)
    , id(id)
    , parent(parent)
{
}

void ViewItem::appendChild(const ViewItem& item)
{
    // addChild may add nothing, as in a leaf or where clone gives null, so only a grown count
    // means there is a new last child to tell its row.
    const int row = childCount();
    addChild(item);
    if (childCount() > row)
        child(row)->rowInParent = row;
}

int ViewItem::numberRows(int first)
{
    // With all rows expanded, a node numbered 1 with two tasks and one hub numbers its groups 2
    // and 5, the tasks 3 and 4 and the hub 6, and returns 7.
    rowNumber = first;
    int next = first + 1;
    if (expanded) {
        for (int row = 0; row < childCount(); ++row)
            next = child(row)->numberRows(next);
    }
    return next;
}

ViewItem* ViewItem::findByRow(int row)
{
    if (rowNumber == row)
        return this;
    for (int index = 0; index < childCount(); ++index) {
        if (ViewItem* found = child(index)->findByRow(row))
            return found;
    }
    return nullptr;
}

int ViewItem::visibleDescendantCount() const
{
    int count = 0;
    for (int row = 0; row < childCount(); ++row) {
        const ViewItem* item = child(row);
        count += 1 + (item->expanded ? item->visibleDescendantCount() : 0);
    }
    return count;
}

ViewTask::ViewTask(Task* task, ViewItem* parent)
    : ViewLeaf(TaskKind, task->id, parent)
    , task(task)
{
}

QString ViewTask::text() const
{
    // The cast turns a negative priority into a huge one (-1 becomes 4294967295), so it shows as a
    // question mark too.
    const quint32 priority = static_cast<quint32>(task->priority);
    const QString shownPriority = priority > 255 ? QString("?") : QString::number(priority);
    const QString shownId = task->id < 0 ? QString("?") : QString::number(task->id);
    return QString("[%1:%2] %3").arg(shownPriority, shownId, shownName(task->name));
}

ViewHub::ViewHub(Hub* hub, ViewItem* parent)
    : ViewLeaf(HubKind, hub->id, parent)
    , hub(hub)
{
}

QString ViewHub::text() const
{
    return QString("[%1] %2").arg(hub->id).arg(shownName(hub->name));
}

ViewItemTrain::ViewItemTrain(Kind kind, const QString& title, ViewItem* parent, int row)
    : ViewItem(kind, 0, parent)
    , title(title)
{
    rowInParent = row;
}

ViewItem* ViewItemTrain::child(int row) const
{
    return row >= 0 && row < childCount() ? items[static_cast<size_t>(row)].get() : nullptr;
}

ViewItem* ViewItemTrain::childById(int id) const
{
    const auto found = rowById.constFind(id);
    return found == rowById.constEnd() ? nullptr : child(found.value());
}

void ViewItemTrain::addChild(const ViewItem& item)
{
    std::unique_ptr<ViewItem> copy = item.clone();
    if (!copy)
        return;
    copy->parent = this;
    rowById.insert(copy->id, childCount());
    items.push_back(std::move(copy));
}

void ViewItemTrain::removeChild(int row)
{
    if (row < 0 || row >= childCount())
        return;
    const int removedId = items[static_cast<size_t>(row)]->id;
    // Of two children with one id the hash knows the one added last, so removing the other must
    // leave the entry alone.
    if (rowById.value(removedId, -1) == row)
        rowById.remove(removedId);
    items.erase(items.begin() + row);
    for (int later = row; later < childCount(); ++later)
        child(later)->rowInParent = later;
    for (auto it = rowById.begin(); it != rowById.end(); ++it) {
        if (it.value() > row)
            --it.value();
    }
}
