/*
 * Undoable edits of a system's memory groups. Each redo notes what its undo will need before it
 * changes that part of the system: a member's position, the names of the members, or the entity's
 * former group and place. Groups are kept by name rather than by pointer, so a command still finds
 * a group that was removed and made again.
 */
#include "project/PXMemoryGroupCommands.h"

#include "project/PXEntity.h"
#include "project/PXGroup.h"
#include "project/PXSystem.h"

MemoryGroupRemoveMember::MemoryGroupRemoveMember(PXSystem *system, const QString &groupName, const QString &entityName)
    : m_system(system)
    , m_groupName(groupName)
    , m_entityName(entityName)
{
    setText(QStringLiteral("Remove member from group"));
}

void MemoryGroupRemoveMember::redo()
{
    // Read before the removal, since afterwards the entity is no longer in the list.
    m_position = m_system->memberPosition(m_groupName, m_entityName);
    m_system->removeGroupMember(m_groupName, m_entityName);
}

void MemoryGroupRemoveMember::undo()
{
    m_system->addGroupMember(m_groupName, m_entityName, m_position);
}

RemoveMemoryGroup::RemoveMemoryGroup(PXSystem *system, const QString &groupName)
    : m_system(system)
    , m_groupName(groupName)
{
}

void RemoveMemoryGroup::redo()
{
    // Redo can run many times; the list is rebuilt, not lengthened, on each run.
    m_memberNames.clear();
    if (const KDMemoryGroup *group = m_system->memoryGroup(m_groupName)) {
        for (const PXEntity *member : group->members())
            m_memberNames << member->value(QStringLiteral("name"));
    }
    m_system->removeMemoryGroup(m_groupName);
}

void RemoveMemoryGroup::undo()
{
    // The group has to exist before members can join it.
    m_system->addMemoryGroup(m_groupName);
    for (const QString &name : qAsConst(m_memberNames))
        m_system->addGroupMember(m_groupName, name);
}

NewMemoryGroup::NewMemoryGroup(PXSystem *system, const QString &groupName, PXEntity *entity)
    : m_system(system)
    , m_groupName(groupName)
    , m_entity(entity)
{
    setText(QStringLiteral("new memory group"));
}

void NewMemoryGroup::redo()
{
    m_system->addMemoryGroup(m_groupName);
    // With no entity, whether none was given or it was destroyed since, the command just makes an
    // empty group.
    if (!m_entity)
        return;
    const QString name = m_entity->value(QStringLiteral("name"));
    m_previousGroup = m_entity->value(QStringLiteral("memoryGroup"));
    m_previousPosition = m_system->memberPosition(m_previousGroup, name);
    if (!m_previousGroup.isEmpty())
        m_system->removeGroupMember(m_previousGroup, name);
    // Set on the entity itself, because adding by name does nothing for an entity the system does
    // not know.
    m_entity->setValue(QStringLiteral("memoryGroup"), m_groupName);
    m_system->addGroupMember(m_groupName, name);
}

void NewMemoryGroup::undo()
{
    // An entity whose value was changed to another group in the meantime is left where it is.
    if (m_entity && m_entity->value(QStringLiteral("memoryGroup")) == m_groupName) {
        const QString name = m_entity->value(QStringLiteral("name"));
        m_system->removeGroupMember(m_groupName, name);
        // Back in its place; a value that names no group (or an entity not yet
        // in the system) is only set.
        if (!m_system->addGroupMember(m_previousGroup, name, m_previousPosition))
            m_entity->setValue(QStringLiteral("memoryGroup"), m_previousGroup);
    }
    m_system->removeMemoryGroup(m_groupName);
}
