/*
 * Constructs a graphics scene that only hands its parent to QGraphicsScene.
 */
#include "TopologyScene.h"

TopologyScene::TopologyScene(QObject *parent)
    : QGraphicsScene(parent)
{
}
