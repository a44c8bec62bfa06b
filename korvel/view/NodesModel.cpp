/*
 * Builds the tree of groups, nodes, settings and entities, and keeps it in step with the system.
 * Two hashes lead from an owner or an entity to its row, so most handlers start with a lookup; an
 * entry has to go whenever its row is dropped. Groups come before free nodes at the top level; a
 * group's member nodes come before its setting folders, and a node's folders before its entities.
 * New owner and entity rows are placed by the system's order, setting rows by comparing the folder
 * with the owner's list.
 */
#include "view/NodesModel.h"

#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

#include <algorithm>

using BuildSetting = KDAbstractNode::BuildSetting;

// The order here is the order of the folders on screen, and memberRowAfter relies on the first
// entry being the first folder of a group. The labels also serve as keys: findFolder and folder()
// compare them with the row text.
const NodesModel::Folder NodesModel::folders[6] = {
    {"Files", BuildSetting::Files, &PXSystem::fileAdded, &PXSystem::fileRemoved},
    {"Libraries", BuildSetting::Libs, &PXSystem::libAdded, &PXSystem::libRemoved},
    {"ZQ-Libraries", BuildSetting::QelLibs, &PXSystem::qelLibAdded, &PXSystem::qelLibRemoved},
    {"Include Paths", BuildSetting::IncludePaths, &PXSystem::includePathAdded, &PXSystem::includePathRemoved},
    {"Library Paths", BuildSetting::LibraryPaths, &PXSystem::libraryPathAdded, &PXSystem::libraryPathRemoved},
    {"CFLAGS", BuildSetting::CFlags, &PXSystem::cFlagAdded, &PXSystem::cFlagRemoved},
};

namespace {

const QString nameKey = QStringLiteral("name");
const QString nodeKey = QStringLiteral("node");

} // namespace

const NodesModel::Folder *NodesModel::folder(const QString &label)
{
    for (const Folder &candidate : folders) {
        if (label == QLatin1String(candidate.label))
            return &candidate;
    }
    return nullptr;
}

NodesModel::NodesModel(PXSystem *system)
    : RowTreeModel(system)
    , m_system(system)
{
    connect(system, &PXSystem::nodeAdded, this, &NodesModel::nodeAdd);
    connect(system, &PXSystem::nodeRemoved, this, [this](PXNode *node) { ownerRemove(node); });
    connect(system, &PXSystem::nodeChanged, this, [this](PXNode *node) { ownerChanged(node); });
    connect(system, &PXSystem::nodeGroupAdded, this, &NodesModel::nodeGroupAdd);
    connect(system, &PXSystem::nodeGroupRemoved, this, [this](KDNodeGroup *group) { ownerRemove(group); });
    connect(system, &PXSystem::nodeGroupChanged, this, [this](KDNodeGroup *group) { ownerChanged(group); });
    connect(system, &PXSystem::entityAdded, this, &NodesModel::entityAdd);
    connect(system, &PXSystem::entityRemoved, this, &NodesModel::entityRemove);
    connect(system, &PXSystem::entityChanged, this, &NodesModel::entityChange);
    // The lambdas keep a reference to the table entry, which stays valid after the loop because
    // the table is static.
    for (const Folder &folder : folders) {
        connect(system, folder.added, this,
                [this, &folder](KDAbstractNode *owner, const QString &value) { settingAdd(folder, owner, value); });
        connect(system, folder.removed, this,
                [this, &folder](KDAbstractNode *owner, const QString &value) { settingRemove(folder, owner, value); });
    }

    // Built in one pass over the entities, without announcing: no view has the model yet.
    const QHash<QString, QList<PXEntity *>> entities = entitiesByNode();
    // Groups go in before the free nodes; nodeGroupAdd counts on this order when it looks for the
    // first node row.
    for (KDNodeGroup *group : system->nodeGroups()) {
        Row *groupRow = new Row(Row::Folder, group->value(nameKey), {group, nullptr, nullptr});
        m_ownerRows.insert(group, groupRow);
        for (PXNode *member : group->nodesInSystem())
            groupRow->append(createNodeRow(member, entities.value(member->fullName())));
        appendFolders(groupRow, group);
        m_rows.append(groupRow);
    }
    for (PXNode *node : system->nodes()) {
        if (!node->nodeGroup())
            m_rows.append(createNodeRow(node, entities.value(node->fullName())));
    }
}

QStringList NodesModel::entityNames(PXNode *node) const
{
    QStringList names;
    if (const Row *nodeRow = ownerRow(node)) {
        // The setting folders are children of the node's row too, but carry no entity and are
        // passed over.
        for (const Row *child : nodeRow->children) {
            if (child->fields.entity)
                names << child->fields.entity->value(nameKey);
        }
    }
    return names;
}

QVariant NodesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Row *shown = row(index);
    const NodesRowObject &object = shown->fields;
    // Names are read from the object on each call, so a rename needs only a change notice for the
    // row. The stored text is shown just for folders and setting entries.
    if (role == Qt::DisplayRole) {
        if (object.nodeGroup)
            return object.nodeGroup->value(nameKey);
        if (object.node)
            return object.node->value(nameKey);
        if (object.entity)
            return object.entity->value(nameKey);
        return shown->text;
    }
    if (role == Qt::DecorationRole) {
        const PXSystemMetamodel *metamodel = m_system->metamodel();
        if (object.nodeGroup)
            return m_icons.icon(metamodel->nodeGroupIconPath(object.nodeGroup->metaModelId()));
        if (object.node)
            return m_icons.icon(metamodel->nodeIconPath(object.node->type()));
        if (object.entity)
            return m_icons.icon(metamodel->entityIconPath(object.entity->type()));
        return QIcon();
    }
    return QVariant();
}

// A member's row goes under its group's row; a group without a row yet builds
// the rows of its members when it gets one.
void NodesModel::nodeAdd(PXNode *node)
{
    const KDNodeGroup *group = node->nodeGroup();
    Row *groupRow = group ? m_ownerRows.value(group) : nullptr;
    // The first test keeps a node that is announced twice from getting a second row.
    if (m_ownerRows.contains(node) || (group && !groupRow))
        return;
    const Row *next = group ? memberRowAfter(groupRow, node) : freeNodeRowAfter(node);
    const QList<PXEntity *> entities = m_system->entitiesOn(node->fullName());
    // This has to come before createNodeRow, which enters the new entity rows in m_entityRows:
    // afterwards the old rows could no longer be found, and the call would drop the new ones
    // instead. The neighbour found above is a node or folder row, so it is not among those
    // dropped.
    dropEntityRows(entities);
    insertRowBefore(groupRow, createNodeRow(node, entities), next);
}

// In the system's order, which a node put back in its place keeps.
const NodesModel::Row *NodesModel::freeNodeRowAfter(const PXNode *node) const
{
    // Nodes in groups give no row here, since theirs lie under a group and cannot be neighbours at
    // the top level. With a, b and c in the system and b in a group, a goes before c.
    return rowAfter(m_system->nodes(), node,
                    [this](const PXNode *other) { return other->nodeGroup() ? nullptr : ownerRow(other); });
}

// Among the members by name, before the group's folders.
const NodesModel::Row *NodesModel::memberRowAfter(Row *groupRow, const PXNode *node) const
{
    const Row *next = rowAfter(node->nodeGroup()->nodesInSystem(), node,
                               [this](const PXNode *other) { return ownerRow(other); });
    // With no later member the row goes before the first folder, which keeps the members together
    // above the settings.
    return next ? next : findFolder(groupRow, folders[0]);
}

void NodesModel::nodeGroupAdd(KDNodeGroup *nodeGroup)
{
    if (m_ownerRows.contains(nodeGroup))
        return;
    const QHash<QString, QList<PXEntity *>> entities = entitiesByNode();
    const QList<PXNode *> members = nodeGroup->nodesInSystem();
    // The old entity rows go before the new ones are made, for the same reason as in nodeAdd.
    for (const PXNode *member : members)
        dropEntityRows(entities.value(member->fullName()));
    Row *groupRow = new Row(Row::Folder, nodeGroup->value(nameKey), {nodeGroup, nullptr, nullptr});
    for (PXNode *member : members)
        groupRow->append(createNodeRow(member, entities.value(member->fullName())));
    appendFolders(groupRow, nodeGroup);
    m_ownerRows.insert(nodeGroup, groupRow);
    // Before the groups after it in the system's order, else before the nodes.
    const Row *next = rowAfter(m_system->nodeGroups(), nodeGroup,
                               [this](const KDNodeGroup *other) { return ownerRow(other); });
    // With no later group the row goes before the first free node, or at the end when there is
    // none.
    if (!next) {
        const auto node = std::find_if(m_rows.cbegin(), m_rows.cend(), [](const Row *row) { return row->fields.node; });
        next = node == m_rows.cend() ? nullptr : *node;
    }
    insertRowBefore(nullptr, groupRow, next);
}

void NodesModel::ownerRemove(KDAbstractNode *owner)
{
    Row *ownerRow = m_ownerRows.value(owner);
    if (!ownerRow)
        return;
    // The hash entries go first, while the subtree can still be walked from this row. Without this
    // the hashes would keep pointers to rows that have left the tree, those of member nodes and
    // entities included.
    forget(ownerRow);
    dropRow(ownerRow);
}

void NodesModel::ownerChanged(KDAbstractNode *owner)
{
    if (Row *ownerRow = m_ownerRows.value(owner))
        rowChanged(ownerRow);
}

void NodesModel::entityAdd(PXEntity *entity)
{
    // An entity whose node has no row yet gets none here; createNodeRow makes it when the node's
    // row is built.
    Row *nodeRow = mappedNodeRow(entity);
    if (!nodeRow || m_entityRows.contains(entity))
        return;
    // In the system's order, which an entity put back in its place keeps.
    const Row *next = rowAfter(m_system->entities(), entity, [this, nodeRow](const PXEntity *other) {
        // The system's order runs over the entities of all nodes, so only rows under this node
        // count as neighbours.
        Row *otherRow = m_entityRows.value(other);
        return otherRow && otherRow->parent == nodeRow ? otherRow : nullptr;
    });
    insertRowBefore(nodeRow, createEntityRow(entity), next);
}

// Found wherever it is, also when its "node" value no longer names its node.
void NodesModel::entityRemove(PXEntity *entity)
{
    if (Row *entityRow = m_entityRows.take(entity))
        dropRow(entityRow);
}

// An entity without a row gets none through a change; one whose "node" value
// names no node keeps its row where it is.
void NodesModel::entityChange(PXEntity *entity)
{
    Row *entityRow = m_entityRows.value(entity);
    Row *nodeRow = entityRow ? mappedNodeRow(entity) : nullptr;
    if (!nodeRow)
        return;
    if (nodeRow == entityRow->parent) {
        rowChanged(entityRow);
        return;
    }
    // The same row object moves, so its entry in m_entityRows stays right. It goes to the end of
    // the new node's rows, not to its place in the system's order.
    takeRow(entityRow);
    appendRow(nodeRow, entityRow);
}

// The folder's rows follow the owner's list entry by entry: an entry that undo
// puts back at its place gets its row there. A signal that the list does not
// bear out appends the row, or takes out the value's first row.
void NodesModel::settingAdd(const Folder &folder, KDAbstractNode *owner, const QString &value)
{
    Row *folderRow = findFolder(m_ownerRows.value(owner), folder);
    if (!folderRow)
        return;
    const QStringList entries = owner->buildSetting(folder.setting);
    // With rows a, c and the list now a, b, c, the first difference is at 1, the sizes fit (3 = 2
    // + 1) and the entry there is b, so the row goes in at 1. If the list still read a, c, the
    // sizes would not fit and the row would go to the end, at 2.
    int position = firstDifference(folderRow, entries);
    if (entries.size() != folderRow->children.size() + 1 || entries.value(position) != value)
        position = folderRow->children.size();
    insertRow(folderRow, position, new Row(Row::Leaf, value));
}

void NodesModel::settingRemove(const Folder &folder, KDAbstractNode *owner, const QString &value)
{
    Row *folderRow = findFolder(m_ownerRows.value(owner), folder);
    if (!folderRow)
        return;
    const QList<Row *> &rows = folderRow->children;
    const QStringList entries = owner->buildSetting(folder.setting);
    const int position = firstDifference(folderRow, entries);
    // Comparing positions picks the right one of equal entries: with rows a, b, a and the list now
    // a, b, the first difference is at 2 and the last row goes, not the first. value() gives null
    // for a position past the end, which at() must not be given.
    if (entries.size() + 1 == rows.size() && rows.value(position) && rows.at(position)->text == value) {
        // rows refers to the folder's own child list, which this call changes, so neither it nor
        // the position is used afterwards.
        dropRow(rows.at(position));
        return;
    }
    const auto entry = std::find_if(rows.cbegin(), rows.cend(), [&value](const Row *child) { return child->text == value; });
    if (entry != rows.cend())
        dropRow(*entry);
}

// Enters the node and its entities in the hashes although the row is not in the tree yet; the
// caller has to attach it. Any rows the entities had before must be gone by then. The stored text
// is the full name, while data() shows the "name" value.
NodesModel::Row *NodesModel::createNodeRow(PXNode *node, const QList<PXEntity *> &entities)
{
    Row *nodeRow = new Row(Row::Folder, node->fullName(), {nullptr, node, nullptr});
    m_ownerRows.insert(node, nodeRow);
    appendFolders(nodeRow, node);
    for (PXEntity *entity : entities)
        nodeRow->append(createEntityRow(entity));
    return nodeRow;
}

// The folder rows carry no object, so a setting's owner is found through the folder's parent row.
void NodesModel::appendFolders(Row *ownerRow, const KDAbstractNode *owner)
{
    for (const Folder &folder : folders) {
        Row *folderRow = ownerRow->append(new Row(Row::Folder, QLatin1String(folder.label)));
        for (const QString &entry : owner->buildSetting(folder.setting))
            folderRow->append(new Row(Row::Leaf, entry));
    }
}

// Replaces any earlier entry of the entity, so a row it still had would be lost to later lookups.
NodesModel::Row *NodesModel::createEntityRow(PXEntity *entity)
{
    Row *entityRow = new Row(Row::Leaf, QString(), {nullptr, nullptr, entity});
    m_entityRows.insert(entity, entityRow);
    return entityRow;
}

// Keeps the system's order within each list. Entities whose "node" value names no node are
// collected as well, under a key that no node asks for.
QHash<QString, QList<PXEntity *>> NodesModel::entitiesByNode() const
{
    QHash<QString, QList<PXEntity *>> entities;
    for (PXEntity *entity : m_system->entities())
        entities[entity->value(nodeKey)].append(entity);
    return entities;
}

// Entities without a row are skipped. An old row can exist when an entity under node a was changed
// to name b before b was there: entityChange left it under a, and it has to go once b gets its
// row.
void NodesModel::dropEntityRows(const QList<PXEntity *> &entities)
{
    for (const PXEntity *entity : entities) {
        if (Row *entityRow = m_entityRows.take(entity))
            dropRow(entityRow);
    }
}

// Null both when the system has no node of that name and when the node has no row yet.
NodesModel::Row *NodesModel::mappedNodeRow(const PXEntity *entity) const
{
    const PXNode *node = m_system->node(entity->value(nodeKey));
    return node ? m_ownerRows.value(node) : nullptr;
}

// The folders are the children that stand for no node.
NodesModel::Row *NodesModel::findFolder(Row *ownerRow, const Folder &folder) const
{
    // Callers pass the result of a hash lookup straight in, so an owner without a row ends here.
    if (!ownerRow)
        return nullptr;
    for (Row *child : ownerRow->children) {
        // The rows of a group's member nodes are folders too; without the node test, one whose
        // full name equals a label could be taken for the settings folder.
        if (child->isFolder() && !child->fields.node && child->text == QLatin1String(folder.label))
            return child;
    }
    return nullptr;
}

// Clears only the hashes, for the row and everything below it; the rows themselves stay until the
// caller drops them.
void NodesModel::forget(const Row *row)
{
    if (row->fields.nodeGroup)
        m_ownerRows.remove(row->fields.nodeGroup);
    if (row->fields.node)
        m_ownerRows.remove(row->fields.node);
    if (row->fields.entity)
        m_entityRows.remove(row->fields.entity);
    for (const Row *child : row->children)
        forget(child);
}
