/*
 * Builds a hub item, replacing a black color with a random light one.
 */
#include "model/Hub.h"

Hub::Hub(int id, const QString& name, Node* node, int nodeIdOfHub, const QColor& color, bool inTree)
    : NodeItem(id, name, color, inTree ? HUB : REMOTE_HUB, node)
    , nodeIdOfHub(nodeIdOfHub)
{
    if (this->color == QColor(Qt::black))
        this->color = randomLightColor();
}
