#include "editor/widgets/FindResultItem.h"

FindResultItem::FindResultItem(QTreeWidget *tree)
    : QTreeWidgetItem(tree)
{
}

FindResultItem::FindResultItem(QTreeWidgetItem *parent)
    : QTreeWidgetItem(parent)
{
}

QVariant FindResultItem::data(int column, int role) const
{
    switch (role) {
    case LabelOffsetRole:
        return labelOffset;
    case MatchLengthRole:
        return matchLength;
    case PathRole:
        return path;
    default:
        return QTreeWidgetItem::data(column, role);
    }
}
