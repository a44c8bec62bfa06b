#pragma once

#include "project/PXObject.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

class ApplicationNode;
class PXBody;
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
    // The source files that the templates of its type make from the name would not fit a file name.
    QString nameRefusal(const QString &name) const override;

    void setType(const QString &type);
    virtual bool load(const QDomElement &element);
    virtual void save(QDomElement &element);
    void addSourceFile(const QString &file);
    bool createFiles(const QString &language);
    bool createEntryPointFile(const QString &language, PXBody *body);

    QString type() const { return m_type; }
    // The memoryGroup value of the entity outside every memory group: "Isolated"
    // for a task, "Shared" for any other type.
    QString ungroupedMemoryGroup() const;
    // Whether the memoryGroup value is one that shows an entity in no group
    // ("Isolated" or "Shared"): it never names a group.
    static bool isUngroupedValue(const QString &memoryGroup);
    const QStringList &sourceFiles() const { return m_sourceFiles; }
    // The item that draws the entity in the application diagram, not owned; null
    // while it has none.
    ApplicationNode *diagramItem() const { return m_diagramItem; }
    void setDiagramItem(ApplicationNode *item) { m_diagramItem = item; }
    // The memoryGroup value gives the entity its place among the group's members.
    int placeByValue(const QString &name) const override;
    void restoreValue(const QString &name, const QString &value, int place) override;

protected:
    // An entity name names code of the build and source files: an identifier,
    // which no file made from it makes too long (nameRefusal), and no memory
    // group bears.
    bool isValidName(const QString &name) const override;
    // The meta entity filed under the name, or null when the meta-model has none.
    PXMetaEntity *metaEntity(const QString &name) const;
    void setTypeName(const QString &type) { m_type = type; }

private:
    // Hands the source files of an older task or routine to the body of its
    // entry point.
    void loadEntryPoints();

    QString m_type;
    QStringList m_sourceFiles;
    ApplicationNode *m_diagramItem = nullptr;
};

// An entity of a component type; its element names the type in componentType.
class PXComponent : public PXEntity
{
public:
    using PXEntity::PXEntity;

    bool load(const QDomElement &element) override;
    void save(QDomElement &element) override;
};
