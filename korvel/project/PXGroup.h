#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

class PXEntity;
class PXSystem;

// A memory group: a named set of entities that share their memory. The members'
// memoryGroup property names the group; the system keeps both in step.
class KDMemoryGroup
{
public:
    explicit KDMemoryGroup(PXSystem *system);
    KDMemoryGroup(PXSystem *system, const QString &name);
    // Leaves every member without a group (an empty memoryGroup property).
    virtual ~KDMemoryGroup();
    KDMemoryGroup(const KDMemoryGroup &) = delete;
    KDMemoryGroup &operator=(const KDMemoryGroup &) = delete;

    QDomElement save(QDomDocument &document) const;
    // Reads the element; members that name no entity of the system are dropped.
    bool load(const QDomElement &element);

    PXSystem *system;
    QString name;
    QList<PXEntity *> members;
};
