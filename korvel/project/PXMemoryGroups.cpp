/*
 * Keeps two records of membership in agreement: the member list of a group and the memoryGroup
 * property of an entity. Adding and removing a member change both and then emit the system's
 * signal, while sync starts from a property already changed and corrects the lists through those
 * same operations. Setting the property can cause a nested update while an operation is still
 * running, so the order of list change and property change matters. The map owns the group
 * objects.
 */
#include "PXMemoryGroups.h"

#include "PXDomFile.h"
#include "PXEntity.h"
#include "PXGroup.h"
#include "PXLog.h"
#include "PXSystem.h"

namespace {
const QString memoryGroupProperty = QStringLiteral("memoryGroup");
const QString nameProperty = QStringLiteral("name");

// What an entity's memoryGroup property says when it is in no group.
QString ungroupedValue(const PXEntity *entity)
{
    return entity->type() == QLatin1String("task") ? QStringLiteral("Isolated") : QStringLiteral("Shared");
}
} // namespace

PXMemoryGroups::PXMemoryGroups(PXSystem *system)
    : m_system(system)
{
}

PXMemoryGroups::~PXMemoryGroups()
{
    // The system is going away: its entities no longer need to hear of it.
    for (KDMemoryGroup *group : qAsConst(m_groups))
        group->members.clear();
    qDeleteAll(m_groups);
}

bool PXMemoryGroups::add(const QString &name)
{
    if (m_groups.contains(name))
        return false;
    // In the map before the signal goes out, so that a receiver can already look the group up.
    m_groups.insert(name, new KDMemoryGroup(m_system, name));
    emit m_system->groupAdded(name);
    return true;
}

bool PXMemoryGroups::remove(const QString &name)
{
    // The name leaves the map first, so receivers of the signal no longer find the group; the
    // object itself is deleted after they have run.
    KDMemoryGroup *group = m_groups.take(name);
    if (!group)
        return false;
    emit m_system->groupRemoved(name);
    delete group;
    return true;
}

bool PXMemoryGroups::addMember(const QString &groupName, const QString &entityName)
{
    KDMemoryGroup *group = m_groups.value(groupName);
    PXEntity *entity = m_system->entity(entityName);
    if (!group || !entity)
        return false;
    // An existing member counts as success, without a second entry or a signal.
    if (group->members.contains(entity))
        return true;
    // Listed before the property is set: a nested sync then finds the entity in place and does not
    // add it again.
    group->members.append(entity);
    entity->setValue(memoryGroupProperty, groupName);
    emit m_system->groupMemberAdded(groupName, entityName);
    return true;
}

bool PXMemoryGroups::removeMember(const QString &groupName, const QString &entityName)
{
    KDMemoryGroup *group = m_groups.value(groupName);
    PXEntity *entity = m_system->entity(entityName);
    if (!group || !entity)
        return false;
    if (group->members.contains(entity)) {
        // Cleared while still listed, so that the nested update sees the membership.
        entity->setValue(memoryGroupProperty, QLatin1String(""));
        group->members.removeAll(entity);
    }
    // A task ends with "Isolated", another entity with "Shared". The entity is off the list by
    // now, so a nested sync finds no membership to remove.
    entity->setValue(memoryGroupProperty, ungroupedValue(entity));
    emit m_system->groupMemberRemoved(groupName, entityName);
    return true;
}

void PXMemoryGroups::sync(PXEntity *entity)
{
    // Read once at the start, because removeMember overwrites the property. On a change from A to
    // B the entity leaves A, its property passing through the empty and the ungrouped value, and
    // addMember then lists it in B and writes B again.
    const QString wanted = entity->value(memoryGroupProperty);
    const QString entityName = entity->value(nameProperty);
    const QMap<QString, KDMemoryGroup *> snapshot = m_groups;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        // A nested update may have removed the group since the snapshot.
        if (it.key() != wanted && m_groups.value(it.key()) == it.value() && it.value()->members.contains(entity))
            removeMember(it.key(), entityName);
    }
    // Taken from the live map, since the snapshot may hold groups deleted during the loop.
    KDMemoryGroup *target = m_groups.value(wanted);
    if (!wanted.isEmpty() && target && !target->members.contains(entity))
        addMember(wanted, entityName);
}

bool PXMemoryGroups::load(const QDomElement &container)
{
    // A failure stops the reading at once; groups read before it stay in the map and have been
    // announced.
    for (const QDomElement &element : PXDomFile::childElements(container)) {
        if (element.tagName() != QLatin1String("memoryGroup") && element.tagName() != QLatin1String("group")) {
            PXLog::critical(QStringLiteral("Unknown tag %1 below <%2>").arg(element.tagName(), container.tagName()));
            return false;
        }
        auto *group = new KDMemoryGroup(m_system);
        if (!group->load(element)) {
            delete group;
            return false;
        }
        if (m_groups.contains(group->name)) {
            PXLog::critical(QStringLiteral("The memory group %1 is listed twice.").arg(group->name));
            group->members.clear();
            delete group;
            return false;
        }
        m_groups.insert(group->name, group);
        emit m_system->groupAdded(group->name);
    }
    return true;
}

QDomElement PXMemoryGroups::save(QDomDocument &document) const
{
    QDomElement container = document.createElement(QStringLiteral("memoryGroups"));
    // QMap iterates in key order, so the groups are written sorted by name.
    for (const KDMemoryGroup *group : m_groups)
        container.appendChild(group->save(document));
    return container;
}
