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
    m_system->removeGroupMember(m_groupName, m_entityName);
}

void MemoryGroupRemoveMember::undo()
{
    m_system->addGroupMember(m_groupName, m_entityName);
}

RemoveMemoryGroup::RemoveMemoryGroup(PXSystem *system, const QString &groupName)
    : m_system(system)
    , m_groupName(groupName)
{
}

void RemoveMemoryGroup::redo()
{
    m_memberNames.clear();
    if (const KDMemoryGroup *group = m_system->memoryGroup(m_groupName)) {
        for (const PXEntity *member : group->members())
            m_memberNames << member->value(QStringLiteral("name"));
    }
    m_system->removeMemoryGroup(m_groupName);
}

void RemoveMemoryGroup::undo()
{
    m_system->addMemoryGroup(m_groupName);
    for (const QString &name : qAsConst(m_memberNames))
        m_system->addGroupMember(m_groupName, name);
}
