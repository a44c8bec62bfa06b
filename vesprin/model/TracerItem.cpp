#include "model/TracerItem.h"

#include <QIcon>
#include <QTreeWidgetItem>

TracerItem::TracerItem(TracerItemCategory category)
    : category(category)
{
}

TracerItem::~TracerItem() = default;

void setUpTreeItem(QTreeWidgetItem* treeItem, const QString& text, const QString& iconPath,
                   TracerItem::TracerItemCategory category, TracerItem* owner)
{
    treeItem->setText(0, text);
    treeItem->setIcon(0, QIcon(iconPath));
    treeItem->setData(0, TracerItem::categoryRole, static_cast<int>(category));
    treeItem->setData(0, TracerItem::itemRole,
                      QVariant::fromValue(static_cast<void*>(owner)));
}
