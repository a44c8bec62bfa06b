/*
 * Builds the common part of tasks and hubs, makes their tree rows on demand and draws their random
 * colours.
 */
#include "model/NodeItem.h"

#include "model/ShownName.h"
#include "model/TracerTreeItem.h"

#include <cstdlib>

NodeItem::NodeItem(int id, const QString& name, const QColor& color,
                   TracerItemCategory category, Node* node)
    : NodeItem(id, 0, name, color, category, node)
{
}

NodeItem::NodeItem(int id, int priority, const QString& name, const QColor& color,
                   TracerItemCategory category, Node* node)
    : TracerItem(category)
    , color(color)
    , id(id)
    , priority(priority)
    , name(name)
    , node(node)
{
}

NodeItem::~NodeItem() = default;

QTreeWidgetItem* NodeItem::makeTreeItem()
{
    // The shared pointer keeps the row, so later calls return the same one.
    if (!treeItem && category != REMOTE_HUB)
        treeItem = QSharedPointer<TracerTreeItem>::create(this, category, shownName(name));
    return treeItem.data();
}

static int lightChannel()
{
    const double value = std::rand();
    // A draw of 0 gives 255 and RAND_MAX gives 191.
    return static_cast<int>(255.0 - value / RAND_MAX * 64.0);
}

QColor NodeItem::randomLightColor()
{
    // Separate statements fix the order of the draws, which function arguments would leave to the
    // compiler.
    const int blue = lightChannel();
    const int green = lightChannel();
    const int red = lightChannel();
    return QColor(red, green, blue, 255);
}
