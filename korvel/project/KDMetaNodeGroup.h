#pragma once

#include "project/PXPlatform.h"

#include <QHash>
#include <QList>

class KDNodeGroup;
class PXNode;
struct KDMetaNetLink;

// A node-group type read from a *.nodegroup file: a platform with template nodes
// and the internal links among them.
class KDMetaNodeGroup : public PXPlatform
{
public:
    explicit KDMetaNodeGroup(PXSystemMetamodel *metamodel);
    ~KDMetaNodeGroup();

    bool loadMetamodel(const QString &path);
    bool loadNodes(const QDomElement &element);
    bool loadNetLinks(const QDomElement &element);
    // Gives a new node group its properties, copies of the template nodes and the internal links.
    void instantiate(KDNodeGroup *group) const;

    // The nodeGroup element of the system description.
    bool loadSystemXml(KDNodeGroup *group, const QDomElement &element) const;
    void saveSystemXml(KDNodeGroup *group, QDomElement &element) const;

    QHash<QString, PXNode *> templateNodes;
    QList<KDMetaNetLink *> metaNetLinks;

private:
    bool readChild(const QDomElement &child);
    bool readGroupChild(KDNodeGroup *group, const QDomElement &child, QStringList &pending) const;
};
