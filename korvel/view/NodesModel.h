#pragma once

#include "project/KDAbstractNode.h"
#include "view/IconCache.h"
#include "view/RowTreeModel.h"

#include <QHash>
#include <QStringList>

class KDNodeGroup;
class PXEntity;
class PXNode;
class PXSystem;

// What a row of the Nodes dock stands for: a node group, a node or an entity;
// none for the folders of build settings and their entries.
struct NodesRowObject
{
    KDNodeGroup *nodeGroup = nullptr;
    PXNode *node = nullptr;
    PXEntity *entity = nullptr;
};

// The tree of the Nodes dock: the node groups with the member nodes that the
// system holds, and the nodes outside groups; under each group and node six
// folders with its build settings, and under each node the entities mapped to
// it. Built from the system and then following its signals row by row, member
// nodes that leave and come back (undo, redo) included; it never changes the
// model.
class NodesModel : public RowTreeModel<NodesRowObject>
{
    Q_OBJECT
public:
    // A folder of build settings: its label and the list it shows, with the
    // signals that announce the list's additions and removals.
    struct Folder
    {
        const char *label;
        KDAbstractNode::BuildSetting setting;
        void (PXSystem::*added)(KDAbstractNode *, QString);
        void (PXSystem::*removed)(KDAbstractNode *, QString);
    };
    // The six folders of a node or node group, in their order (no LDFLAGS).
    static const Folder folders[6];
    // The folder of that label, or null.
    static const Folder *folder(const QString &label);

    // The model of the system, a child object of it.
    explicit NodesModel(PXSystem *system);

    // The shown names of the entity rows under the node's row, in row order;
    // empty when the node has no row.
    QStringList entityNames(PXNode *node) const;
    // The row of a node or node group; null when it has none.
    Row *ownerRow(const KDAbstractNode *owner) const { return m_ownerRows.value(owner); }
    PXSystem *system() const { return m_system; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void nodeAdd(PXNode *node);
    void nodeGroupAdd(KDNodeGroup *nodeGroup);
    void ownerRemove(KDAbstractNode *owner);
    void ownerChanged(KDAbstractNode *owner);
    void entityAdd(PXEntity *entity);
    void entityRemove(PXEntity *entity);
    void entityChange(PXEntity *entity);
    void settingAdd(const Folder &folder, KDAbstractNode *owner, const QString &value);
    void settingRemove(const Folder &folder, KDAbstractNode *owner, const QString &value);

    // The row that a new row of the node goes before; null for the end.
    const Row *freeNodeRowAfter(const PXNode *node) const;
    const Row *memberRowAfter(Row *groupRow, const PXNode *node) const;
    // The node's row with its folders and the rows of the entities given.
    Row *createNodeRow(PXNode *node, const QList<PXEntity *> &entities);
    // Appends the six folders of the owner, filled, to its row.
    void appendFolders(Row *ownerRow, const KDAbstractNode *owner);
    Row *createEntityRow(PXEntity *entity);
    // The entities by the full name of the node they are mapped to.
    QHash<QString, QList<PXEntity *>> entitiesByNode() const;
    // Drops the rows these entities have elsewhere, so that a row that is being
    // built for them is their only one.
    void dropEntityRows(const QList<PXEntity *> &entities);
    // The row of the node named by the entity's "node" value; null for none.
    Row *mappedNodeRow(const PXEntity *entity) const;
    Row *findFolder(Row *ownerRow, const Folder &folder) const;
    // Forgets the objects of the row and of its subtree.
    void forget(const Row *row);

    PXSystem *m_system;
    QHash<const KDAbstractNode *, Row *> m_ownerRows;
    QHash<const PXEntity *, Row *> m_entityRows;
    IconCache m_icons;
};
