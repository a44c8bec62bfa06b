#pragma once

#include "PXObject.h"

#include <QDomDocument>
#include <QDomElement>

class PXMetaLinkPort;
class PXNode;

// An end of a node to which a net link attaches, typed by a link-port type of the
// node's platform.
class PXLinkPort : public PXObject
{
public:
    explicit PXLinkPort(PXNode *node);

    QSet<QString> *uniqueValues(const QString &attribute) override;

    void setType(const QString &type);
    bool load(const QDomElement &element);
    // The port's element of the system description, with its current values, made in document.
    QDomElement copyStructure(QDomDocument &document) const;

    PXNode *node() const;
    QString type() const { return m_type; }
    bool isInUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }
    QDomElement structure() const { return m_structure; }
    void setStructure(const QDomElement &structure, const QDomDocument &document);

private:
    PXMetaLinkPort *meta() const;

    QString m_type;
    QDomElement m_structure;
    QDomDocument m_document;
    bool m_inUse = false;
};
