#pragma once

#include <QGraphicsScene>

// The diagram of the entities of one system and the interactions between them.
class ApplicationScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit ApplicationScene(QObject *parent);
};
