/*
 * Sets node positions, then links, then the scene's bounds, each step building on the one before.
 */
#include "TopologyBuilder.h"

#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyNode.h"
#include "project/scenes/TopologyScene.h"


namespace TopologyBuilder {

void placeOnGrid(TopologyScene *scene, int columns, qreal dx, qreal dy)
{
    const QList<PXNode *> nodes = scene->system()->nodes();
    // With 3 columns, node 7 goes to column 1, row 2; columns must not be 0.
    for (int i = 0; i < nodes.size(); ++i)
        nodes.at(i)->diagramItem()->setPos(dx * (i % columns), dy * (i / columns));
    // A separate pass, so that links are updated only after every node has moved.
    for (PXNode *node : nodes)
        node->diagramItem()->updateLinks();
    scene->setSceneRect(scene->itemsBoundingRect());
}

} // namespace TopologyBuilder
