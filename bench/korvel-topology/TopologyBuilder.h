#pragma once

#include <QtGlobal>

class TopologyScene;

// What the topology benchmark and its screenshots share: the topology scene of
// an open project filled with an item per node on a grid and an item per link.
namespace TopologyBuilder {

// Places the nodes row by row, columns to a row, dx and dy apart, then adds the links.
void placeOnGrid(TopologyScene *scene, int columns, qreal dx, qreal dy);

} // namespace TopologyBuilder
