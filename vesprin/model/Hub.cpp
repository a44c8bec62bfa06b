#include "model/Hub.h"

#include <QTreeWidgetItem>

Hub::Hub(int id, const QString& name, Node* node, int nodeIdOfHub, const QColor& color, bool inTree)
    : NodeItem(id, name, color, inTree ? HUB : REMOTE_HUB, node)
    , nodeIdOfHub(nodeIdOfHub)
{
    if (this->color == QColor(Qt::black))
        this->color = randomLightColor();
    if (inTree)
        setUpTreeItem(treeItem.data(), name, ":/interface/resources/hub_16.png", HUB, this);
}
