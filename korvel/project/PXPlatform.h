#pragma once

#include "project/PXMetaAttributeTable.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class KDAbstractNode;
class PXEntity;
class PXMetaDevice;
class PXNode;
class PXMetaLinkPort;
class PXSystemMetamodel;

// A node type of the installation, read from a *.platform file: identity and
// pictures, the attributes every node of the type gets, its device-driver and
// link-port types, and a source template.
class PXPlatform
{
public:
    explicit PXPlatform(PXSystemMetamodel *metamodel);
    ~PXPlatform();
    PXPlatform(const PXPlatform &) = delete;
    PXPlatform &operator=(const PXPlatform &) = delete;

    bool loadMetamodel(const QString &path);
    bool loadAttribute(const QDomElement &element);
    bool loadAttributes(const QDomElement &element);

    // The node element of the system description.
    // Gives a new node (or node group) one property per meta attribute, each with its default.
    void createProperties(KDAbstractNode *owner) const;
    bool loadSystemXml(PXNode *node, const QDomElement &element) const;
    void saveSystemXml(PXNode *node, QDomElement &element) const;

    // Files a link-port type under the name, destroying one filed there before.
    void storeMetaLinkPort(const QString &name, PXMetaLinkPort *linkPort);

    PXSystemMetamodel *metamodel;
    PXMetaAttributeTable metaAttributes;
    QStringList platformAttributeNames;
    QStringList groupedAttributeNames;
    QHash<QString, PXMetaLinkPort *> metaLinkPorts;
    QHash<QString, PXMetaDevice *> metaDevices;
    QString name;
    QString csp;
    QString type;
    QString svgPath;
    QString iconPath;
    QString help;
    QString templateText;
    QString templateExtension;
    QString metaModelId;
    bool hidden = false;

    const QStringList &metaAttributeNames() const { return metaAttributes.order(); }
    const QList<PXMetaAttributeTable::UniquePair> &uniqueAttributes() const { return metaAttributes.uniqueAttributes(); }

protected:
    // What platform and node-group files share: the root element, checked for its
    // tag and version (the default standing for an absent version attribute), the
    // identity attributes of the root, the template and the attribute definitions.
    static bool readDefinitionRoot(const QString &path, const QString &rootTag, const QString &defaultVersion,
                                   const QStringList &versions, QDomDocument &document);
    void readIdentity(const QDomElement &root);
    void readTemplate(const QDomElement &child);
    void readDirectAttribute(const QDomElement &child);

    // What node and node-group elements share. The reader makes the name property,
    // hands every child to readChild (false ends the reading with false), then gives
    // the attributes the element did not name their defaults.
    using ChildReader = std::function<bool(const QDomElement &child, QStringList &pending)>;
    bool loadOwnerXml(KDAbstractNode *owner, const QDomElement &element, const ChildReader &readChild) const;
    // Build settings, properties and the values of attributes still pending; false
    // when the child is none of these.
    bool readSharedChild(KDAbstractNode *owner, const QDomElement &child, QStringList &pending) const;
    // The attribute values, the properties and the build settings.
    void saveOwnerXml(const KDAbstractNode *owner, QDomElement &element) const;

private:
    bool readRoot(const QDomElement &root);
    bool readChild(const QDomElement &child);
    bool readDeviceDriver(const QDomElement &element);
    // One child of a node element; false when the node cannot be read. The
    // entities read are appended to the list, for the system to take once the
    // whole node has been read.
    bool readNodeChild(PXNode *node, const QDomElement &child, QStringList &pending, QList<PXEntity *> &entities) const;
    void readEntity(PXNode *node, const QDomElement &child, QList<PXEntity *> &entities) const;
    void addDefaultProperties(KDAbstractNode *owner, const QStringList &names) const;
    void saveEntitiesAndDevices(PXNode *node, QDomElement &element) const;
};
