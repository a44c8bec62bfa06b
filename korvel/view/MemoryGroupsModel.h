#pragma once

#include "view/IconCache.h"
#include "view/RowTreeModel.h"

class PXEntity;
class PXSystem;

// What a row of the Mem-Groups dock is: a group, the "Members" folder of one
// (its only child) or a member, with the member's entity (null when no entity
// had the member's name).
struct MemoryGroupsRow
{
    enum Role { Members = 0, Group = 1, Member = 2 };
    Role role = Group;
    PXEntity *entity = nullptr;
};

// The tree of the Mem-Groups dock: the system's memory groups in name order,
// later ones at the end, each with its "Members" folder of member entities.
// Group rows are found by their stored name, member rows by their stored
// entity name, which follows renames. Built from the system and then following
// its group and entity signals.
class MemoryGroupsModel : public RowTreeModel<MemoryGroupsRow>
{
    Q_OBJECT
public:
    // The model of the system, a child object of it.
    explicit MemoryGroupsModel(PXSystem *system);

    // The index of the first group row of that name; invalid when there is none.
    QModelIndex groupIndex(const QString &name) const { return indexOf(groupRow(name)); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private slots:
    void groupAdded(const QString &groupName);
    void groupRemoved(const QString &groupName);
    void groupMemberAdded(const QString &groupName, const QString &entityName);
    void groupMemberRemoved(const QString &groupName, const QString &entityName);
    void entityChanged(PXEntity *entity);

private:
    Row *groupRow(const QString &name) const;
    Row *createGroupRow(const QString &name);
    Row *createMemberRow(const QString &entityName, PXEntity *entity);
    // The member row of a group's folder that passes the test; null for none.
    template <class Test>
    Row *findMember(const QString &groupName, Test test) const;

    PXSystem *m_system;
    IconCache m_icons;
};
