/*
 * Shows a system's memory groups as a three-level tree: group, its Members folder, and the member
 * entities. The constructor fills the rows directly, and the signal handlers then add, drop or
 * refresh single rows. Signals name groups and members by text, so groupRow and findMember search
 * the rows for it. That makes the stored text of a row its key, and entityChanged keeps it up to
 * date.
 */
#include "view/MemoryGroupsModel.h"

#include "project/PXEntity.h"
#include "project/PXGroup.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

#include <algorithm>

namespace {

const QString nameKey = QStringLiteral("name");

} // namespace

MemoryGroupsModel::MemoryGroupsModel(PXSystem *system)
    : RowTreeModel(system)
    , m_system(system)
{
    connect(system, &PXSystem::groupAdded, this, &MemoryGroupsModel::groupAdded);
    connect(system, &PXSystem::groupRemoved, this, &MemoryGroupsModel::groupRemoved);
    connect(system, &PXSystem::groupMemberAdded, this, &MemoryGroupsModel::groupMemberAdded);
    connect(system, &PXSystem::groupMemberRemoved, this, &MemoryGroupsModel::groupMemberRemoved);
    connect(system, &PXSystem::entityChanged, this, &MemoryGroupsModel::entityChanged);
    for (const KDMemoryGroup *group : system->memoryGroups()) {
        Row *groupRow = createGroupRow(group->name());
        // The only child of a group row is its Members folder, which createGroupRow adds, so
        // children.first() can be used without a check here and in the handlers.
        for (PXEntity *member : group->members())
            groupRow->children.first()->append(createMemberRow(member->value(nameKey), member));
        m_rows.append(groupRow);
    }
}

QVariant MemoryGroupsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Row *shown = row(index);
    const PXEntity *entity = shown->fields.entity;
    // The entity's current name is preferred; the stored text serves groups, folders and members
    // without an entity.
    if (role == Qt::DisplayRole)
        return entity ? entity->value(nameKey) : shown->text;
    if (role == Qt::DecorationRole) {
        if (shown->fields.role != MemoryGroupsRow::Member)
            return m_icons.icon(QStringLiteral(":/icons/node.png"));
        // A member without an entity passes an empty path, for which the cache returns an empty
        // icon.
        return m_icons.icon(entity ? m_system->metamodel()->entityIconPath(entity->type()) : QString());
    }
    return QVariant();
}

// A new group is the last row, whatever its name.
void MemoryGroupsModel::groupAdded(const QString &groupName)
{
    appendRow(nullptr, createGroupRow(groupName));
}

void MemoryGroupsModel::groupRemoved(const QString &groupName)
{
    if (Row *group = groupRow(groupName))
        dropRow(group);
}

void MemoryGroupsModel::groupMemberAdded(const QString &groupName, const QString &entityName)
{
    Row *group = groupRow(groupName);
    if (!group)
        return;
    Row *members = group->children.first();
    PXEntity *entity = m_system->entity(entityName);
    // In the group's order, which a member put back in its place keeps.
    const KDMemoryGroup *memoryGroup = m_system->memoryGroup(groupName);
    // If the group lists a, b, c and the rows are a, c, then adding b gives place 1 and the row
    // lands between them. A place past the end of the rows, or -1 when the group or the member is
    // not found, puts the row last.
    const int place = memoryGroup ? int(memoryGroup->members().indexOf(entity)) : -1;
    insertRow(members, place >= 0 && place <= members->children.size() ? place : int(members->children.size()),
              createMemberRow(entityName, entity));
}

void MemoryGroupsModel::groupMemberRemoved(const QString &groupName, const QString &entityName)
{
    // The match is on the stored text and not on the entity, as the signal brings only a name.
    if (Row *member = findMember(groupName, [&entityName](const Row *row) { return row->text == entityName; }))
        dropRow(member);
}

// Keeps the stored name of a member row that of its entity, by which the
// member's removal finds it.
void MemoryGroupsModel::entityChanged(PXEntity *entity)
{
    if (!entity)
        return;
    // The search goes by pointer because the stored text may still be the old name. It covers just
    // the group that the entity's memoryGroup value names, so an entity without a row there is
    // ignored.
    Row *member = findMember(entity->value(QStringLiteral("memoryGroup")),
                             [entity](const Row *row) { return row->fields.entity == entity; });
    if (!member)
        return;
    member->text = entity->value(nameKey);
    rowChanged(member);
}

MemoryGroupsModel::Row *MemoryGroupsModel::groupRow(const QString &name) const
{
    // A linear search through the top rows; if two groups had the same name, the first would be
    // found.
    const auto found =
        std::find_if(m_rows.cbegin(), m_rows.cend(), [&name](const Row *group) { return group->text == name; });
    return found == m_rows.cend() ? nullptr : *found;
}

MemoryGroupsModel::Row *MemoryGroupsModel::createGroupRow(const QString &name)
{
    Row *group = new Row(Row::Folder, name, {MemoryGroupsRow::Group, nullptr});
    // The folder must be in place before the row is used, since the code that handles members
    // reads children.first().
    group->append(new Row(Row::Folder, QStringLiteral("Members"), {MemoryGroupsRow::Members, nullptr}));
    return group;
}

MemoryGroupsModel::Row *MemoryGroupsModel::createMemberRow(const QString &entityName, PXEntity *entity)
{
    return new Row(Row::Leaf, entityName, {MemoryGroupsRow::Member, entity});
}

template <class Test>
MemoryGroupsModel::Row *MemoryGroupsModel::findMember(const QString &groupName, Test test) const
{
    // An unknown group and a group without a matching member both give null, so callers need a
    // single check.
    const Row *group = groupRow(groupName);
    if (!group)
        return nullptr;
    const QList<Row *> &members = group->children.first()->children;
    const auto found = std::find_if(members.cbegin(), members.cend(), test);
    return found == members.cend() ? nullptr : *found;
}
