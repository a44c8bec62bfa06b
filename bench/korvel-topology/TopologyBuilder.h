#pragma once

#include <QByteArray>
#include <QString>

class PXProject;
class TopologyScene;

// What the topology benchmark and its screenshots share: a generated project
// written to a folder, and the topology scene of an open project filled with an
// item per node on a grid and an item per link.
namespace TopologyBuilder {

// Writes <folder>/bench.tnx and its system description; false when it cannot.
bool writeProject(const QString &folder, const QByteArray &systemDescription);
// Places the nodes row by row, columns to a row, dx and dy apart, then adds the links.
void placeOnGrid(TopologyScene *scene, int columns, qreal dx, qreal dy);

} // namespace TopologyBuilder
