#pragma once

#include "editor/FlowDocument.h"
#include "project/PXEntity.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/scenes/ApplicationNode.h"
#include "project/scenes/ApplicationScene.h"
#include "project/scenes/DiagramLink.h"
#include "project/scenes/TopologyNode.h"
#include "project/scenes/TopologyScene.h"
#include "view/BodiesModel.h"
#include "view/EntitiesModel.h"
#include "view/MemoryGroupsModel.h"
#include "view/NodesModel.h"

#include <QAbstractItemModel>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <memory>

// What the diagrams and the docks of an open system show, as text lines that
// two systems can be compared by: the items of both diagrams (nodes and
// entities with their labels and places, links and interaction arrows with
// their ends, labels, counts and whether they are hidden) and the rows of the
// Nodes, Entities, Memory Groups and Bodies docks. The dock models are made
// with the system and follow its signals from then on, as the docks do.
class ShownState
{
public:
    explicit ShownState(PXSystem *system)
        : m_system(system)
        , m_nodes(std::make_unique<NodesModel>(system))
        , m_entities(std::make_unique<EntitiesModel>(system, nullptr))
        , m_groups(std::make_unique<MemoryGroupsModel>(system))
        , m_bodies(std::make_unique<BodiesModel>(system))
    {
    }

    // Brings the analysis of every source of the system up to date, so that
    // its arrows are those of the sources as they are.
    static void settleSources(PXSystem *system)
    {
        for (FlowDocument *document : system->findChildren<FlowDocument *>())
            document->settleAnalysis();
    }

    QStringList lines() const
    {
        settleSources(m_system);
        QStringList shown = sceneLines("topology", m_system->topologyScene())
            + sceneLines("application", m_system->applicationScene());
        shown << dockLines("Nodes", m_nodes.get()) << dockLines("Entities", m_entities.get())
              << dockLines("Memory Groups", m_groups.get()) << dockLines("Bodies", m_bodies.get());
        return shown;
    }

private:
    static QString nameOf(const QGraphicsItem *item)
    {
        if (const auto *node = dynamic_cast<const TopologyNode *>(item))
            return node->node() ? node->node()->fullName() : QStringLiteral("<no node>");
        if (const auto *entity = dynamic_cast<const ApplicationNode *>(item))
            return entity->entity() ? entity->entity()->value("name") : QStringLiteral("<no entity>");
        return QStringLiteral("<not a node item>");
    }

    static QString itemLine(const QGraphicsItem *item)
    {
        if (const auto *link = dynamic_cast<const DiagramLink *>(item)) {
            // The side that the arrows of a pair bow to follows the entity of
            // the pair whose arrows were drawn last, not the project.
            return QStringLiteral("link %1 > %2 \"%3\"%4 bowed by %5")
                .arg(nameOf(link->source()), nameOf(link->target()), link->labelText(),
                     link->isHidden() ? QStringLiteral(" hidden") : QString())
                .arg(std::abs(link->curveOffset()));
        }
        QString label;
        if (const auto *entity = dynamic_cast<const ApplicationNode *>(item))
            label = entity->labelText().replace(QLatin1Char('\n'), QLatin1Char(' '));
        return QStringLiteral("%1 %2 \"%3\" at %4,%5 with %6 links")
            .arg(item->type())
            .arg(nameOf(item), label)
            .arg(qRound(item->pos().x()))
            .arg(qRound(item->pos().y()))
            .arg(dynamic_cast<const DiagramNode *>(item) ? static_cast<const DiagramNode *>(item)->links().size() : 0);
    }

    // The top-level items of the scene, sorted: the order of a scene's item
    // list is no part of what it shows.
    static QStringList sceneLines(const QString &diagram, const QGraphicsScene *scene)
    {
        QStringList items;
        for (const QGraphicsItem *item : scene->items()) {
            if (!item->parentItem())
                items << diagram + ": " + itemLine(item);
        }
        items.sort();
        return items;
    }

    // The rows of a dock as a tree of shown texts, indented two spaces a level.
    // Rows that a dock adds after it was built go last, as the docks do, and
    // a load lists them in the file's order: sibling rows are compared sorted.
    static QStringList dockLines(const QString &dock, const QAbstractItemModel *model)
    {
        return QStringList{dock + ":"} + rowLines(model, QModelIndex(), 1);
    }

    static QStringList rowLines(const QAbstractItemModel *model, const QModelIndex &parent, int depth)
    {
        QList<QStringList> rows;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            rows << (QStringList{QString(depth * 2, QLatin1Char(' ')) + index.data().toString()}
                     + rowLines(model, index, depth + 1));
        }
        std::sort(rows.begin(), rows.end());
        QStringList lines;
        for (const QStringList &row : qAsConst(rows))
            lines << row;
        return lines;
    }

    PXSystem *m_system;
    std::unique_ptr<NodesModel> m_nodes;
    std::unique_ptr<EntitiesModel> m_entities;
    std::unique_ptr<MemoryGroupsModel> m_groups;
    std::unique_ptr<BodiesModel> m_bodies;
};
