/*
 * Turns what the user does in the topology diagram into edits of the system model, and changes of
 * the model back into the picture. The base scene reports clicks, drags and insertion points to
 * the overrides here. These run the creation dialogs through PXPrompt and push commands on the
 * system's undo stack. Each item and its model object can reach one another, and nearly every step
 * uses that pairing, so node items have to exist before the link items that join them. In the
 * other direction, the system's change signals lead to updateNode and updateLink, which refresh
 * labels, link ends and the curves of parallel links.
 */
#include "project/scenes/TopologyScene.h"


#include "project/KDMetaNodeGroup.h"
#include "project/PXAtomicFile.h"
#include "project/KDNodeGroup.h"
#include "project/PXLink.h"
#include "project/PXLog.h"
#include "project/PXNode.h"
#include "project/PXPlatform.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "project/PXWorkbench.h"
#include "project/scenes/DeleteNodesLinks.h"
#include "project/scenes/DiagramPositions.h"
#include "project/scenes/InsertLink.h"
#include "project/scenes/InsertNode.h"
#include "project/scenes/NodeDeletionRefusals.h"
#include "project/scenes/TopologyLink.h"
#include "project/scenes/TopologyNode.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsSceneMouseEvent>
#include <QRegularExpression>
#include <QUndoStack>

#include <functional>

namespace {

const QString refusalTitle = QStringLiteral("Korvel");

// The two ends of a link in a steady order, as the key of its set of parallel links.
QPair<PXNode *, PXNode *> endsOf(const PXLink *link)
{
    // Both directions give one key: a link from A to B and one from B to A fall into the same set.
    // The built-in < gives no dependable order for pointers to unrelated objects, but std::less
    // does.
    PXNode *source = link->sourceNode();
    PXNode *target = link->targetNode();
    return std::less<PXNode *>()(source, target) ? qMakePair(source, target) : qMakePair(target, source);
}

// A node or group name that can name a folder of the project: no separators, no "." or "..".
bool isPlainFileName(const QString &name)
{
    // The name becomes one path component under Source/ and the include folder. An empty name
    // would stand for those folders themselves, and a separator or ".." would lead to some other
    // folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

TopologyScene::TopologyScene(PXSystem *system)
    : DiagramScene(system)
    , m_system(system)
{
    connect(system, &PXSystem::nodeChanged, this, &TopologyScene::updateNode);
    connect(system, &PXSystem::linkChanged, this, &TopologyScene::updateLink);
}

void TopologyScene::setMode(int mode)
{
    m_linkMode = mode;
    DiagramScene::setMode(mode);
}

void TopologyScene::setPlatformMode(const QString &platform)
{
    // Calls the base class, not the override, so that m_linkMode keeps the mode last set through
    // setMode.
    DiagramScene::setMode(Insertion);
    m_nodeGroupType.clear();
    m_platformName = platform;
}

void TopologyScene::setMetaNodeGroupMode(const QString &type)
{
    DiagramScene::setMode(Insertion);
    // insertNodeAt looks at the platform name first, so one left over here would win over the
    // group type.
    m_platformName.clear();
    m_nodeGroupType = type;
}

QUndoStack *TopologyScene::undoStack()
{
    return m_system->undoStack();
}

void TopologyScene::nodeClicked(DiagramNode *node, const QPoint &)
{
    node->update();
    // The cast holds because the node items made for this scene are TopologyNodes; an item of
    // another class must not be added under the same type.
    emit objectSelected(static_cast<TopologyNode *>(node)->node());
}

void TopologyScene::nodeContextMenu(DiagramNode *node, QGraphicsSceneMouseEvent *event)
{
    PXPrompt::instance()->menu(static_cast<TopologyNode *>(node)->menu(), event->screenPos());
}

void TopologyScene::linkClicked(DiagramLink *link, const QPoint &)
{
    emit objectSelected(static_cast<TopologyLink *>(link)->link());
}

void TopologyScene::nothingClicked()
{
    emit selectedChanged(false);
    emit objectSelected(nullptr);
}

void TopologyScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // Qt sends the second press of a double click as this event in place of a press, so it is
    // handed on as one and the item under the mouse is picked as usual.
    DiagramScene::mousePressEvent(event);
    if (PXWorkbench *workbench = PXWorkbench::instance())
        workbench->showPropertiesDock();
}

void TopologyScene::selectObject(PXObject *object)
{
    // The old selection goes first, so null, an object that is not a node, or a node without an
    // item in this scene leaves nothing selected.
    clearSelection();
    auto *node = qobject_cast<PXNode *>(object);
    TopologyNode *item = node ? node->diagramItem() : nullptr;
    if (item && item->scene() == this)
        item->setSelected(true);
}

void TopologyScene::contextHelp()
{
    PXWorkbench *workbench = PXWorkbench::instance();
    for (QGraphicsItem *item : selectedItems()) {
        if (item->type() != DiagramNode::Type || !workbench)
            continue;
        const PXPlatform *platform = static_cast<TopologyNode *>(item)->node()->platform();
        const QString help = platform ? platform->help : QString();
        workbench->showHelpPage(help, help);
    }
}

void TopologyScene::updateNode(PXNode *node)
{
    if (TopologyNode *item = node->diagramItem()) {
        item->updateLabelRect();
        item->update();
    }
}

void TopologyScene::updateLink(PXLink *link)
{
    TopologyLink *item = link->diagramItem();
    if (!item)
        return;
    // The links between the old ends close up when the link has moved away from them.
    const DiagramNode *oldSource = item->source();
    // Both old ends must be read before updateFromLink, which sets the new ones. When one of three
    // links between A and B moves to C, the set A-C is spread first, then the two left between A
    // and B go from -40, 0, 40 to -20, 20.
    const DiagramNode *oldTarget = item->target();
    item->updateFromLink();
    spreadLinks(item);
    if (oldSource && oldTarget && (oldSource != item->source() || oldTarget != item->target()))
        spreadLinks(static_cast<const TopologyNode *>(oldSource)->node(),
                    static_cast<const TopologyNode *>(oldTarget)->node());
}

QStringList TopologyScene::loadMap(const QString &path)
{
    QList<DiagramNode *> items;
    QStringList names;
    // The two lists run in parallel: the name at an index belongs to the item at that index, which
    // is how a place from the file finds its item.
    for (PXNode *node : m_system->nodes()) {
        auto *item = new TopologyNode;
        item->setNode(node);
        items.append(item);
        names.append(node->fullName());
    }
    const QStringList farOff =
        addPlacedNodes(items, names,
                       DiagramPositions::parse(m_system->knownFiles()->read(path), DiagramPositions::Naming::Topology));
    // Comes after the nodes, since createLinkItem looks up the items of the end nodes, and before
    // the scene rectangle is measured, so that the links count in it.
    addLinkItems();
    setSceneRect(itemsBoundingRect());
    return farOff;
}

QByteArray TopologyScene::mapText() const
{
    // In the order of the system's nodes, so that an unchanged diagram gives the same bytes.
    QList<DiagramPositions::Line> lines;
    for (const PXNode *node : m_system->nodes()) {
        if (const TopologyNode *item = node->diagramItem())
            lines.append({node->fullName(), item->pos()});
    }
    return DiagramPositions::format(lines);
}

bool TopologyScene::saveMap(const QString &path) const
{
    return m_system->knownFiles()->replace(path, mapText(), m_system->projectDirectory());
}

TopologyLink *TopologyScene::createLinkItem(PXLink *link) const
{
    auto *item = new TopologyLink(link);
    item->setBidirectional(TopologyLink::isBidirectionalType(link->value(QStringLiteral("type"))));
    item->setPos(0, 0);
    const PXNode *source = link->sourceNode();
    const PXNode *target = link->targetNode();
    // An end whose node is missing or has no item yet becomes null, so callers make the node items
    // first.
    item->setSource(source ? source->diagramItem() : nullptr);
    item->setTarget(target ? target->diagramItem() : nullptr);
    item->setLink(link);
    return item;
}

void TopologyScene::addLinkItems()
{
    QHash<QPair<PXNode *, PXNode *>, QList<PXLink *>> parallel;
    for (PXLink *link : m_system->links()) {
        // A link that already has an item keeps it but still joins its set below, because the
        // offsets depend on the size of the whole set.
        if (!link->diagramItem()) {
            TopologyLink *item = createLinkItem(link);
            item->attach();
            addItem(item);
        }
        parallel[endsOf(link)].append(link);
    }
    for (const QList<PXLink *> &links : qAsConst(parallel))
        spreadParallelLinks(links);
}

void TopologyScene::spreadLinks(PXNode *a, PXNode *b)
{
    QList<PXLink *> between;
    for (PXLink *link : m_system->links()) {
        const PXNode *source = link->sourceNode();
        const PXNode *target = link->targetNode();
        // Links in either direction count. The single condition also adds a link only once when a
        // and b are the same node.
        if ((source == a && target == b) || (source == b && target == a))
            between << link;
    }
    spreadParallelLinks(between);
}

void TopologyScene::spreadLinks(TopologyLink *item)
{
    spreadLinks(item->link()->sourceNode(), item->link()->targetNode());
}

// The first link's source node decides the side each link bows to, so that the
// same set is laid out the same way whichever of its links changed.
void TopologyScene::spreadParallelLinks(const QList<PXLink *> &links)
{
    // The set is empty when the last link between two nodes has moved away; first() must not be
    // called on it.
    if (links.isEmpty())
        return;
    const PXNode *first = links.first()->sourceNode();
    const int n = links.size();
    for (int i = 0; i < n; ++i) {
        TopologyLink *item = links.at(i)->diagramItem();
        // A link without an item still takes its place in the count, so the others keep the
        // offsets they would have beside it.
        if (!item)
            continue;
        // Neighbours lie 40 apart and the set is centred on 0: one link gets 0, two get -20 and
        // 20, three get -40, 0 and 40. A link that starts at the other node has its sign turned,
        // so for A to B and B to A both values become -20, on links that run in opposite
        // directions.
        const int offset = -20 * (n - 1) + 40 * i;
        item->setCurveOffset(links.at(i)->sourceNode() == first ? offset : -offset);
        item->updatePosition();
        item->update();
    }
}

void TopologyScene::insertNodeAt(const QPointF &scenePos, const QPoint &)
{
    if (!m_platformName.isEmpty())
        insertNodeFromPlatform(scenePos);
    else if (!m_nodeGroupType.isEmpty())
        insertNodeGroup(scenePos);
}

void TopologyScene::insertNodeFromPlatform(const QPointF &scenePos)
{
    auto *node = new PXNode(m_system);
    node->setType(m_platformName);
    if (!PXPrompt::instance()->newNode(node)) {
        // A cancelled node never reached the undo stack, so it is destroyed here, after giving up
        // the unique values it holds.
        node->releaseUniqueProperties();
        delete node;
        return;
    }
    node->syncFromProperties();
    auto *item = new TopologyNode;
    item->setPos(scenePos);
    item->setNode(node);
    // push() carries the command out at once, so the node is inserted before its sources are made.
    // The files and paths of createSources are not part of this command.
    undoStack()->push(new InsertNode(this, item));
    createSources(node, node->value(QStringLiteral("name")), QStringLiteral("Include/Nodes/"),
                  m_system->metamodel()->platforms.value(m_platformName));
}

void TopologyScene::insertNodeGroup(const QPointF &scenePos)
{
    auto *group = new KDNodeGroup(m_system);
    group->setMetaModelId(m_nodeGroupType);
    if (!PXPrompt::instance()->newNodeGroup(group)) {
        // Members and links of the cancelled group are taken out of the system before they are
        // deleted, so that it keeps no pointers to them. Links go before the nodes they join.
        for (PXLink *link : group->links()) {
            m_system->removeLink(link);
            delete link;
        }
        for (PXNode *member : group->nodes()) {
            m_system->removeNode(member);
            delete member;
        }
        group->releaseUniqueProperties();
        delete group;
        return;
    }
    group->syncFromProperties();
    insertGroupItems(group, scenePos);
    createSources(group, group->value(QStringLiteral("name")), QStringLiteral("Include/NodeGroups/"),
                  m_system->metamodel()->metaNodeGroups.value(m_nodeGroupType));
    m_system->addNodeGroup(group);
}

void TopologyScene::insertGroupItems(KDNodeGroup *group, QPointF pos)
{
    // Members from left to right by name.
    for (PXNode *member : group->nodesInSystem()) {
        auto *item = new TopologyNode;
        item->setPos(pos);
        item->setNode(member);
        undoStack()->push(new InsertNode(this, item));
        // Items stand 100 apart, starting at the clicked point: a click at x = 50 puts three
        // members at 50, 150 and 250. pos is a copy, so the caller's point stays.
        pos.rx() += 100.0;
    }
    for (PXLink *link : group->links())
        pushInsertLink(link);
}

void TopologyScene::insertLinkBetween(DiagramNode *source, DiagramNode *target, const QPoint &)
{
    auto *link = new PXLink(m_system);
    link->init();
    // Full names: a member of a node group is known by its group's name and its own.
    link->setValue(QStringLiteral("endPoint1"), static_cast<TopologyNode *>(source)->node()->fullName());
    link->setValue(QStringLiteral("endPoint2"), static_cast<TopologyNode *>(target)->node()->fullName());
    // Any remembered mode other than UnidirectionalLink gives a bidirectional link. createLinkItem
    // reads the value after the dialog, so the link is drawn by the type it has then.
    link->setValue(QStringLiteral("type"),
                   QLatin1String(m_linkMode == UnidirectionalLink ? "unidirectional" : "bidirectional"));
    if (!PXPrompt::instance()->newLink(link)) {
        link->releasePorts();
        link->releaseUniqueProperties();
        delete link;
        return;
    }
    pushInsertLink(link);
}

void TopologyScene::pushInsertLink(PXLink *link)
{
    undoStack()->push(new InsertLink(this, createLinkItem(link)));
}

void TopologyScene::createSources(KDAbstractNode *element, const QString &folderName, const QString &includeFolder,
                                  const PXPlatform *definition)
{
    if (!definition || definition->templateExtension.isEmpty())
        return;
    if (!isPlainFileName(folderName)) {
        PXLog::warning(QStringLiteral("No source folder is made for the name %1.").arg(folderName));
        return;
    }
    const QDir project(m_system->projectDirectory());
    project.mkpath(QStringLiteral("Source/") + folderName);
    // For the name pump and the extension c this gives Source/pump/pump.c. The two-argument arg()
    // fills all places in one pass, so a "%2" within the name is not taken for a place.
    const QString relative = QStringLiteral("Source/%1/%1.%2").arg(folderName, definition->templateExtension);
    element->addFile(relative);
    project.mkpath(includeFolder + folderName);
    // The variable is stored unexpanded, so the include path does not contain the project's
    // present location.
    element->addIncludePath(QStringLiteral("${RTOS_PROJECT_DIR}/") + includeFolder + folderName);
    element->addIncludePath(QStringLiteral("${RTOS_PROJECT_DIR}/Include"));

    const QString path = project.filePath(relative);
    // A file of that name keeps its code: it becomes the element's source as it is.
    if (!QFileInfo::exists(path)) {
        // arg() is called only when the template has a numbered place, since Qt warns when there
        // is none. The date fills the lowest number, wherever it occurs; higher ones stay as they
        // are.
        QString text = definition->templateText;
        if (text.contains(QRegularExpression(QStringLiteral("%\\d"))))
            text = text.arg(QDateTime::currentDateTime().toString(Qt::TextDate));
        if (!PXAtomicFile::replaceOrReport(path, text.toUtf8(), m_system->projectDirectory()))
            return;
    }
    if (PXWorkbench *workbench = PXWorkbench::instance())
        workbench->openFile(path, true, QString());
}

// Every refusal comes before the first change, so a refused deletion leaves the diagram as it was.
// A group member ends the check at once, while nodes with mapped entities are collected so that
// one message names them all.
void TopologyScene::deleteSelected()
{
    QString entityText = QStringLiteral("Following node(s) contain(s) entities:\n\n");
    bool entitiesMapped = false;
    bool internalLink = false;
    QList<DiagramNode *> nodes;
    QList<DiagramLink *> links;
    for (QGraphicsItem *item : selectedItems()) {
        if (item->type() == DiagramNode::Type) {
            auto *node = static_cast<TopologyNode *>(item);
            nodes << node;
            const QStringList mapped = NodeDeletionRefusals::mappedEntityNames(node->node());
            if (!mapped.isEmpty()) {
                entityText += node->node()->value(QStringLiteral("name")) + QStringLiteral(": ")
                              + mapped.join(QStringLiteral(", ")) + QLatin1Char('\n');
                entitiesMapped = true;
            }
            if (node->node()->nodeGroup()) {
                PXPrompt::instance()->critical(refusalTitle, NodeDeletionRefusals::groupMember(node->node()));
                return;
            }
        } else if (item->type() == DiagramLink::Type) {
            const PXLink *link = static_cast<TopologyLink *>(item)->link();
            const PXNode *source = link->sourceNode();
            const PXNode *target = link->targetNode();
            // The group must be non-null as well as equal: two nodes outside any group both have a
            // null group, and the link between them may be deleted.
            if (source && target && source->nodeGroup() && source->nodeGroup() == target->nodeGroup())
                internalLink = true;
            links << static_cast<DiagramLink *>(item);
        }
    }
    if (entitiesMapped) {
        PXPrompt::instance()->critical(refusalTitle, entityText + QStringLiteral("\nDelete these entities first"));
        return;
    }
    if (internalLink) {
        PXPrompt::instance()->critical(refusalTitle, QStringLiteral("Node Group internal links cannot be deleted"));
        return;
    }
    if (nodes.isEmpty() && links.isEmpty())
        return;
    // Links of the deleted nodes go with them. The test for duplicates matters when such a link is
    // selected itself, or joins two selected nodes and so turns up at both.
    for (DiagramNode *node : qAsConst(nodes)) {
        for (DiagramLink *link : node->links()) {
            if (!links.contains(link))
                links << link;
        }
    }
    // Announces the empty selection before the command runs, so that listeners let go of the
    // picked object before it leaves the diagram.
    nothingClicked();
    undoStack()->push(new DeleteNodesLinks(this, nodes, links));
}
