/*
 * Holds an ordered list of member entities and mirrors the membership in each one's memoryGroup
 * value, so list and value have to change together. Loading resolves members by name through the
 * system, which must therefore hold the entities already.
 */
#include "project/PXGroup.h"

#include "project/PXDomFile.h"
#include "project/PXEntity.h"
#include "project/PXLog.h"
#include "project/PXSystem.h"

KDMemoryGroup::KDMemoryGroup(PXSystem *system, const QString &name)
    : m_system(system)
    , m_name(name)
{
}

KDMemoryGroup::~KDMemoryGroup()
{
    // Works on a copy, so the loop stays valid even if setting the value changes m_members. The
    // members must still be alive here.
    const QList<PXEntity *> members = m_members;
    for (PXEntity *member : members)
        member->setValue(QStringLiteral("memoryGroup"), QLatin1String(""));
}

QDomElement KDMemoryGroup::save(QDomDocument &document) const
{
    QDomElement element = document.createElement(QStringLiteral("memoryGroup"));
    element.setAttribute(QStringLiteral("name"), m_name);
    for (const PXEntity *member : m_members) {
        QDomElement child = document.createElement(QStringLiteral("member"));
        child.setAttribute(QStringLiteral("name"), member->value(QStringLiteral("name")));
        element.appendChild(child);
    }
    return element;
}

bool KDMemoryGroup::load(const QDomElement &element)
{
    m_name = element.attribute(QStringLiteral("name"));
    if (m_name.isEmpty()) {
        PXLog::critical(QStringLiteral("<group> misses attribute displayText"));
        return false;
    }
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        const QString memberName = child.attribute(QStringLiteral("name"));
        // Stops at the first malformed child; members read before it stay in the group.
        if (child.tagName() != QLatin1String("member") || memberName.isEmpty())
            return false;
        PXEntity *entity = m_system->entity(memberName);
        // Names the system does not know and repeated names are skipped: A, B, A loads as A, B.
        if (!entity || m_members.contains(entity))
            continue;
        m_members.append(entity);
        entity->setValue(QStringLiteral("memoryGroup"), m_name);
    }
    return true;
}
