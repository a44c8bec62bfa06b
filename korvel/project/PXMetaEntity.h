#pragma once

#include "project/PXMetaAttributeTable.h"

#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QString>
#include <QStringList>

class PXBody;
class PXEntity;
class PXLanguageTemplates;
class PXSystemMetamodel;

// The definition of one entity type of the installation: its attributes and entry
// points, pictures and help, include files, language bindings and code generator.
class PXMetaEntity
{
public:
    explicit PXMetaEntity(PXSystemMetamodel *metamodel);
    virtual ~PXMetaEntity();
    PXMetaEntity(const PXMetaEntity &) = delete;
    PXMetaEntity &operator=(const PXMetaEntity &) = delete;

    virtual bool load(const QDomElement &element);
    // Gives an entity read from the system description its properties.
    virtual void loadSystemXml(PXEntity *entity, const QDomElement &element);
    // Writes the entity: a new child of the node element (a component writes into
    // the component element it is given).
    virtual void saveSystemXml(PXEntity *entity, QDomElement &element);
    // Gives a new entity its properties with their default values.
    virtual void createProperties(PXEntity *entity);
    // Creates the entity's source files from the templates of the language.
    bool createFiles(PXEntity *entity, const QString &language);
    bool createEntryPointFile(PXEntity *entity, const QString &language, PXBody *body);

    bool loadAttributes(const QDomElement &element);
    bool loadDesigner(const QDomElement &element);
    bool loadApplicationDiagram(const QDomElement &element);
    bool loadIncludeFile(const QDomElement &element);
    bool loadCodeGenerator(const QDomElement &element);
    bool loadInteractions(const QDomElement &element);
    bool loadLanguageBindings(const QDomElement &element);

    PXSystemMetamodel *metamodel() const { return m_metamodel; }
    const PXMetaAttributeTable &attributes() const { return m_attributes; }
    const QStringList &attributeOrder() const { return m_attributes.order(); }
    const QList<PXMetaAttributeTable::UniquePair> &uniqueAttributes() const { return m_attributes.uniqueAttributes(); }
    const QStringList &entryPoints() const { return m_entryPoints; }
    QString type() const { return m_type; }
    QString name() const { return m_name; }
    QString version() const { return m_version; }
    QString svgPath() const { return m_svgPath; }
    QString iconPath() const { return m_iconPath; }
    QString help() const { return m_help; }
    QString title() const { return m_title; }
    bool isMetaEntity() const { return m_isMetaEntity; }
    const QStringList &includeFiles() const { return m_includeFiles; }
    const QMap<QString, PXLanguageTemplates *> &languageBindings() const { return m_languageBindings; }
    QDomElement codeGenerator() const { return m_codeGenerator; }

protected:
    // The attributes, pictures and help shared by the entity and component forms.
    void readPictures(const QDomElement &element);
    void readAttribute(const QDomElement &definition);
    void readEntryPoint(const QDomElement &definition);
    void applyUniqueRule(const QDomElement &definition);
    bool checkNameRule() const;
    void setType(const QString &type) { m_type = type; }
    static bool rejectChild(const QDomElement &child);
    // The properties every read entity starts with: name, node and memory group.
    // Returns the attribute names still to create.
    QStringList readCommonStart(PXEntity *entity, const QDomElement &element) const;
    void addDefaultProperties(PXEntity *entity, const QStringList &names) const;
    void addPropertyFrom(PXEntity *entity, const QString &name, const QDomElement &element) const;
    // The attribute names other than name and node, once each, in definition order.
    QStringList writtenAttributeNames() const;
    void appendProperties(PXEntity *entity, QDomElement &element) const;
    void replacePlaceholders(PXEntity *entity, QDomElement element) const;
    static void appendCopiesOfChildren(QDomElement &target, const QDomElement &source);

private:
    bool loadEntityForm(const QDomElement &element);
    bool loadMetaEntityForm(const QDomElement &element);
    void loadEntityElement(PXEntity *entity, const QDomElement &element);
    void loadMetaEntityElement(PXEntity *entity, const QDomElement &element);
    void saveEntityElement(PXEntity *entity, QDomElement &nodeElement);
    void saveMetaEntityElement(PXEntity *entity, QDomElement &nodeElement);

    PXSystemMetamodel *m_metamodel;
    PXMetaAttributeTable m_attributes;
    QStringList m_entryPoints;
    QString m_type;
    QString m_name;
    QString m_version;
    QString m_svgPath;
    QString m_iconPath;
    QString m_help;
    QString m_title;
    bool m_isMetaEntity = false;
    QStringList m_includeFiles;
    QMap<QString, PXLanguageTemplates *> m_languageBindings;
    QDomElement m_codeGenerator;
    QDomDocument m_codeGeneratorDocument;
};
