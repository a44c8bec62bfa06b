#include "project/scenes/ApplicationScene.h"

ApplicationScene::ApplicationScene(QObject *parent)
    : QGraphicsScene(parent)
{
}
