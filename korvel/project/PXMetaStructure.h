#pragma once

#include "project/PXMetaAttributeTable.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QString>

class PXNodePart;
class PXObject;
class PXPlatform;

// What link-port and device-driver types share: the typed field definitions of
// their structure, read from a platform file, and the template element that their
// instances are written as.
class PXMetaStructure
{
public:
    explicit PXMetaStructure(PXPlatform *platform);
    virtual ~PXMetaStructure() = default;
    PXMetaStructure(const PXMetaStructure &) = delete;
    PXMetaStructure &operator=(const PXMetaStructure &) = delete;

    PXPlatform *platform() const { return m_platform; }
    const PXMetaAttributeTable &attributes() const { return m_attributes; }
    const QStringList &attributeOrder() const { return m_attributes.order(); }
    const QList<PXMetaAttributeTable::UniquePair> &uniqueAttributes() const { return m_attributes.uniqueAttributes(); }
    QString fieldType(const QString &name) const { return m_fieldTypes.value(name); }
    QString name() const { return m_name; }
    QDomElement templateElement() const { return m_templateElement; }

protected:
    // Gives a new instance a copy of the template element as its structure and a
    // property per definition, with its default value.
    void createDefinedProperties(PXNodePart *instance) const;
    // Reads name and the field elements of the first structure child; consumed
    // fields are taken out of the element.
    void loadFields(PXObject *instance, QDomElement &element) const;
    // Sets name and appends one field per definition other than name.
    void saveFields(const PXObject *instance, QDomElement &element) const;
    // Reads the definitions of the element's first structure child and takes them
    // out of it; a child of another tag logs the wrong-tag message (with %1).
    bool loadStructure(const QDomElement &element, const QString &wrongTagMessage);
    // The missing-name check, then the template: a deep copy of what is left.
    bool finishLoad(const QDomElement &element);

private:
    PXPlatform *m_platform;
    PXMetaAttributeTable m_attributes;
    QHash<QString, QString> m_fieldTypes;
    QString m_name;
    QDomElement m_templateElement;
    QDomDocument m_templateDocument;
};
