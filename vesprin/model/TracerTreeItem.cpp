/*
 * Answers column 0 of a tree row from the owner, category and text members, with one string for
 * both the display and the edit role, and leaves other columns and roles to QTreeWidgetItem.
 */
#include "model/TracerTreeItem.h"

TracerTreeItem::TracerTreeItem(TracerItem* owner, TracerItem::TracerItemCategory category, const QString& text)
    : QTreeWidgetItem(0)
    , owner(owner)
    , category(category)
    , text(text)
{
}

QVariant TracerTreeItem::data(int column, int role) const
{
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return text;
        case Qt::DecorationRole: return TracerItem::treeIcon(category);
        case TracerItem::categoryRole: return static_cast<int>(category);
        case TracerItem::itemRole: return QVariant::fromValue(static_cast<void*>(owner));
        default: break;
        }
    }
    return QTreeWidgetItem::data(column, role);
}

void TracerTreeItem::setData(int column, int role, const QVariant& value)
{
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        // An equal text returns without emitDataChanged(), so the view is not told of a change
        // that did not happen.
        if (text != value.toString()) {
            text = value.toString();
            emitDataChanged();
        }
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}
