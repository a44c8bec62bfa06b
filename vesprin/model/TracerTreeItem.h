#pragma once

#include "model/TracerItem.h"

#include <QString>
#include <QTreeWidgetItem>

// A row of the viewer's item tree that belongs to a TracerItem (type 0, like any plain
// item). Column 0 answers the decoration with the category's shared icon, role 64 with
// the category and role 65 with the owning item, and keeps its text in one string that
// shares the owner's name: a node with a million tasks keeps no icon, role or text
// values per row besides that.
class TracerTreeItem : public QTreeWidgetItem
{
public:
    TracerTreeItem(TracerItem* owner, TracerItem::TracerItemCategory category, const QString& text);

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

private:
    TracerItem* const owner;
    const TracerItem::TracerItemCategory category;
    QString text;
};
