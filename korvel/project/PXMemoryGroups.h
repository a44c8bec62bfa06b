#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QString>

class KDMemoryGroup;
class PXEntity;
class PXSystem;

// The memory groups of one system by name, the operations that change their
// membership together with the entities' memoryGroup property, and the sync that
// repairs the member lists when only the property was changed. The changes are
// announced through the system's group signals.
class PXMemoryGroups
{
public:
    explicit PXMemoryGroups(PXSystem *system);
    ~PXMemoryGroups();
    PXMemoryGroups(const PXMemoryGroups &) = delete;
    PXMemoryGroups &operator=(const PXMemoryGroups &) = delete;

    KDMemoryGroup *group(const QString &name) const { return m_groups.value(name); }
    const QMap<QString, KDMemoryGroup *> &groups() const { return m_groups; }
    bool add(const QString &name);
    bool remove(const QString &name);
    bool addMember(const QString &groupName, const QString &entityName);
    bool removeMember(const QString &groupName, const QString &entityName);
    // Brings the member lists in step with the entity's memoryGroup property.
    void sync(PXEntity *entity);

    // The memoryGroups container; its older name groups and element name group are read too.
    bool load(const QDomElement &container);
    QDomElement save(QDomDocument &document) const;

private:
    PXSystem *m_system;
    QMap<QString, KDMemoryGroup *> m_groups;
};
