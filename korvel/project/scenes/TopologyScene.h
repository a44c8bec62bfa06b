#pragma once

#include <QGraphicsScene>

class PXObject;

// The diagram of the nodes, node groups and links of one system.
class TopologyScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit TopologyScene(QObject *parent);

    // Announces that nothing is selected any more.
    void nothingClicked();

signals:
    // Whether the scene's selection is not empty.
    void selectedChanged(bool selected);
    // The model object picked in the diagram; null for none.
    void objectSelected(PXObject *object);
};
