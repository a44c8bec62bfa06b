#pragma once

#include "PXObject.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

class PXMetaEntity;

// An object of the application that runs on a node (a task, an interrupt service
// routine or another type of the meta-model). Its meta entity gives it its
// properties and reads and writes its element of the system description.
class PXEntity : public PXObject
{
public:
    explicit PXEntity(QObject *parent);

    QString toolTip() override;
    QSet<QString> *uniqueValues(const QString &attribute) override;

    void setType(const QString &type);
    virtual bool load(const QDomElement &element);
    virtual void save(QDomElement &element);
    void addSourceFile(const QString &file);
    bool createFiles(const QString &language);

    QString type() const { return m_type; }
    const QStringList &sourceFiles() const { return m_sourceFiles; }

protected:
    // The meta entity filed under the name, or null when the meta-model has none.
    PXMetaEntity *metaEntity(const QString &name) const;
    void setTypeName(const QString &type) { m_type = type; }

private:
    QString m_type;
    QStringList m_sourceFiles;
};

// An entity of a component type; its element names the type in componentType.
class PXComponent : public PXEntity
{
public:
    using PXEntity::PXEntity;

    bool load(const QDomElement &element) override;
    void save(QDomElement &element) override;
};
