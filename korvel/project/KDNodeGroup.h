#pragma once

#include "project/KDAbstractNode.h"

#include <QDomElement>
#include <QHash>
#include <QList>

class KDNodeGroupMenu;
class PXLink;
class QMenu;
class PXNode;
struct KDMetaNetLink;

// A set of nodes joined by internal links, placed in the topology as one element
// and typed by a node-group type of the meta-model.
class KDNodeGroup : public KDAbstractNode
{
public:
    explicit KDNodeGroup(QObject *parent);

    QString toolTip() override;
    QSet<QString> *uniqueValues(const QString &attribute) override;
    // A file or folder that the build or the designer makes from the name, its
    // members' included, would not fit its name.
    QString nameRefusal(const QString &name) const override;

    bool load(const QDomElement &element);
    void save(QDomElement &element);
    // Fills the group from the node-group type of that id: its properties, copies
    // of the type's nodes and the internal links among them.
    void setMetaModelId(const QString &metaModelId);
    void addNode(PXNode *node);
    void addLink(PXLink *link);
    bool loadNode(const QDomElement &element);
    bool loadNodes(const QDomElement &element);
    void saveNodes(QDomElement &element) const;
    bool loadNetLinks(const QDomElement &element);
    void saveNetLinks(QDomElement &element) const;

    QString type() const { return m_type; }
    QString metaModelId() const { return m_metaModelId; }
    // Every node and internal link the group was made with, those that an undo
    // took out of the system included.
    const QHash<QString, PXNode *> &nodes() const { return m_nodes; }
    const QList<PXLink *> &links() const { return m_links; }
    // The member nodes that the system holds, by name: what the group is in the
    // model, and what its element lists.
    QList<PXNode *> nodesInSystem() const;
    // The internal links that the system holds, in the group's order.
    QList<PXLink *> linksInSystem() const;
    // The context menu, owned by the group.
    QMenu *menu() const;

private:
    QString m_type;
    QString m_metaModelId;
    QHash<QString, PXNode *> m_nodes;
    QList<PXLink *> m_links;
    KDNodeGroupMenu *m_menu;
};

// One internal link of a node-group type.
struct KDMetaNetLink
{
    QString source;
    QString sourcePort;
    QString target;
    QString targetPort;
    QString kind;

    bool load(const QDomElement &element);
};
