#include "PXGroup.h"

#include "PXDomFile.h"
#include "PXEntity.h"
#include "PXLog.h"
#include "PXSystem.h"

namespace {
const QString memoryGroupProperty = QStringLiteral("memoryGroup");
const QString nameAttribute = QStringLiteral("name");
} // namespace

KDMemoryGroup::KDMemoryGroup(PXSystem *system)
    : system(system)
{
}

KDMemoryGroup::KDMemoryGroup(PXSystem *system, const QString &name)
    : system(system)
    , name(name)
{
}

KDMemoryGroup::~KDMemoryGroup()
{
    // A member's update may run while the list is walked; walk a copy.
    const QList<PXEntity *> former = members;
    for (PXEntity *member : former)
        member->setValue(memoryGroupProperty, QLatin1String(""));
}

QDomElement KDMemoryGroup::save(QDomDocument &document) const
{
    QDomElement element = document.createElement(QStringLiteral("memoryGroup"));
    element.setAttribute(nameAttribute, name);
    for (const PXEntity *member : members) {
        QDomElement child = document.createElement(QStringLiteral("member"));
        child.setAttribute(nameAttribute, member->value(nameAttribute));
        element.appendChild(child);
    }
    return element;
}

bool KDMemoryGroup::load(const QDomElement &element)
{
    name = element.attribute(nameAttribute);
    if (name.isEmpty()) {
        PXLog::critical(QStringLiteral("<group> misses attribute displayText"));
        return false;
    }
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        const QString memberName = child.attribute(nameAttribute);
        if (child.tagName() != QLatin1String("member") || memberName.isEmpty())
            return false;
        PXEntity *entity = system->entity(memberName);
        if (!entity || members.contains(entity))
            continue;
        members.append(entity);
        entity->setValue(memoryGroupProperty, name);
    }
    return true;
}
