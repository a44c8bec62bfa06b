#pragma once

#include <QGraphicsScene>

// The diagram of the nodes, node groups and links of one system.
class TopologyScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit TopologyScene(QObject *parent);
};
