#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

class PXEntity;
class PXSystem;

// A named set of entities that share memory. The members' memoryGroup
// properties name the group; the system keeps the two in step.
class KDMemoryGroup
{
public:
    explicit KDMemoryGroup(PXSystem *system, const QString &name = QString());
    // Clears the memoryGroup property of every member.
    virtual ~KDMemoryGroup();
    KDMemoryGroup(const KDMemoryGroup &) = delete;
    KDMemoryGroup &operator=(const KDMemoryGroup &) = delete;

    QDomElement save(QDomDocument &document) const;
    bool load(const QDomElement &element);

    QString name() const { return m_name; }
    QList<PXEntity *> &members() { return m_members; }
    const QList<PXEntity *> &members() const { return m_members; }

private:
    PXSystem *m_system;
    QString m_name;
    QList<PXEntity *> m_members;
};
