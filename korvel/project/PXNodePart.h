#pragma once

#include "project/PXObject.h"

#include <QDomDocument>
#include <QDomElement>

class PXNode;

// What device drivers and link ports of a node share: the type name, looked up
// in the node's platform, and the structure element they are written into, kept
// in a document of their own.
class PXNodePart : public PXObject
{
public:
    explicit PXNodePart(PXNode *node);

    // Unique values are kept by the node.
    QSet<QString> *uniqueValues(const QString &attribute) override;

    PXNode *node() const;
    QString type() const { return m_type; }
    QDomElement structure() const { return m_structure; }
    void setStructure(const QDomElement &structure, const QDomDocument &document);

protected:
    QString m_type;
    QDomElement m_structure;
    QDomDocument m_document;
};
