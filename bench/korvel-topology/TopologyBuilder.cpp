#include "TopologyBuilder.h"

#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyScene.h"


namespace TopologyBuilder {

void placeOnGrid(TopologyScene *scene, int columns, qreal dx, qreal dy)
{
    const QList<PXNode *> nodes = scene->system()->nodes();
    for (int i = 0; i < nodes.size(); ++i)
        scene->addNodeItem(nodes.at(i), QPointF(dx * (i % columns), dy * (i / columns)));
    scene->addLinkItems();
    scene->setSceneRect(scene->itemsBoundingRect());
}

} // namespace TopologyBuilder
