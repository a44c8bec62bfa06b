#include "model/TracerItem.h"

#include <QHash>

TracerItem::TracerItem(TracerItemCategory category)
    : category(category)
{
}

TracerItem::~TracerItem() = default;

QIcon TracerItem::treeIcon(TracerItemCategory category)
{
    // Loading an icon opens and probes its file: done once per kind, not per item.
    static const QHash<int, QIcon> icons = {
        {PROJECT, QIcon(":/interface/resources/node_area_16.png")},
        {NODE, QIcon(":/interface/resources/node_16.png")},
        {TASKS, QIcon(":/interface/resources/tasks_16.png")},
        {HUBS, QIcon(":/interface/resources/hubs_16.png")},
        {TASK, QIcon(":/interface/resources/task_16.png")},
        {HUB, QIcon(":/interface/resources/hub_16.png")},
    };
    return icons.value(category);
}
