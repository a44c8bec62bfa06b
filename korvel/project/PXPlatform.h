#pragma once

#include "PXMetaAttributeTable.h"

#include <QDomElement>
#include <QHash>
#include <QString>
#include <QStringList>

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
    void createProperties(PXNode *node) const;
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

private:
    bool readRoot(const QDomElement &root);
    bool readChild(const QDomElement &child);
    bool readDeviceDriver(const QDomElement &element);
    // One child of a node element; false when the node cannot be read.
    bool readNodeChild(PXNode *node, const QDomElement &child, QStringList &pending) const;
    void readEntity(PXNode *node, const QDomElement &child) const;
    void saveBuildSettings(PXNode *node, QDomElement &element) const;
    void saveEntitiesAndDevices(PXNode *node, QDomElement &element) const;
};
