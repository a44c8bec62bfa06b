#pragma once

#include "project/PXEntity.h"
#include "project/PXGroup.h"
#include "project/PXMetamodelOwner.h"
#include "project/PXObject.h"
#include "project/PXProperty.h"

#include <QDomDocument>
#include <QHash>
#include <QObject>
#include <QSet>

// A model object that keeps its own unique-value registries, as a project does.
class RegistryObject : public PXObject
{
public:
    explicit RegistryObject(QObject *parent = nullptr, QHash<QString, QSet<QString>> *registries = nullptr)
        : PXObject(parent)
        , m_registries(registries ? registries : &m_own)
    {
    }

    QSet<QString> *uniqueValues(const QString &attribute) override { return &(*m_registries)[attribute]; }

private:
    QHash<QString, QSet<QString>> m_own;
    QHash<QString, QSet<QString>> *m_registries;
};

// Named QObjects offered as reference candidates.
class NamedProvider : public PXAbstractReferenceProvider
{
public:
    ~NamedProvider() { qDeleteAll(m_objects); }

    void add(const QString &name)
    {
        auto *object = new QObject;
        object->setObjectName(name);
        m_objects.append(object);
    }

    QStringList names() override
    {
        QStringList result;
        for (QObject *object : qAsConst(m_objects))
            result << object->objectName();
        return result;
    }
    QObject *lookup(const QString &name) override
    {
        for (QObject *object : qAsConst(m_objects)) {
            if (object->objectName() == name)
                return object;
        }
        return nullptr;
    }
    QString displayName(QObject *candidate) override { return candidate->objectName(); }

private:
    QList<QObject *> m_objects;
};

// Stands in for the system that owns a meta-model.
class FakeSystem : public PXMetamodelOwner
{
public:
    QString rtosDir;
    QString projectDir = QStringLiteral("/projects/demo");
    NamedProvider nodes;

    QString rtosDirValue() const override { return rtosDir; }
    QString projectDirectory() const override { return projectDir; }
    PXAbstractReferenceProvider *nodeReferenceProvider() override { return &nodes; }
};

// The first element of an XML snippet; the document stays alive with the element.
inline QDomElement elementOf(const QString &xml)
{
    QDomDocument document;
    document.setContent(xml, true);
    return document.documentElement();
}

// The names of a memory group's members, in the order they joined.
inline QStringList memberNames(const KDMemoryGroup *group)
{
    QStringList names;
    for (const PXEntity *member : group->members())
        names << member->value("name");
    return names;
}
