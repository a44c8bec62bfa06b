#include "project/scenes/TopologyScene.h"

TopologyScene::TopologyScene(QObject *parent)
    : QGraphicsScene(parent)
{
}

void TopologyScene::nothingClicked()
{
    emit selectedChanged(false);
    emit objectSelected(nullptr);
}
