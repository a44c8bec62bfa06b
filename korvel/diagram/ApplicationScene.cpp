/*
 * Constructs a graphics scene that only hands its parent to QGraphicsScene.
 */
#include "ApplicationScene.h"

ApplicationScene::ApplicationScene(QObject *parent)
    : QGraphicsScene(parent)
{
}
