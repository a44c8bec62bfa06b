#pragma once

#include <QtGlobal>

class TopologyScene;

// What the topology benchmark and its screenshots share: the topology scene of
// an open project, whose items the load made, with the nodes moved onto a grid.
namespace TopologyBuilder {

// Moves the nodes row by row, columns to a row, dx and dy apart.
void placeOnGrid(TopologyScene *scene, int columns, qreal dx, qreal dy);

} // namespace TopologyBuilder
