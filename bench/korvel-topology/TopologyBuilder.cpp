#include "TopologyBuilder.h"

#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyScene.h"

#include <QDir>
#include <QFile>

namespace TopologyBuilder {

bool writeProject(const QString &folder, const QByteArray &systemDescription)
{
    QDir(folder).mkpath(QStringLiteral("Configuration"));
    QFile project(folder + QStringLiteral("/bench.tnx"));
    QFile description(folder + QStringLiteral("/Configuration/bench.system"));
    return project.open(QIODevice::WriteOnly)
        && project.write("<project systemRelativePath=\"Configuration/bench.system\"/>\n") > 0
        && description.open(QIODevice::WriteOnly) && description.write(systemDescription) == systemDescription.size();
}

void placeOnGrid(TopologyScene *scene, int columns, qreal dx, qreal dy)
{
    const QList<PXNode *> nodes = scene->system()->nodes();
    for (int i = 0; i < nodes.size(); ++i)
        scene->addNodeItem(nodes.at(i), QPointF(dx * (i % columns), dy * (i / columns)));
    scene->addLinkItems();
    scene->setSceneRect(scene->itemsBoundingRect());
}

} // namespace TopologyBuilder
