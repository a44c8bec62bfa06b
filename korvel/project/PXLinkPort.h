#pragma once

#include "project/PXNodePart.h"

class PXMetaLinkPort;

// An end of a node to which a net link attaches, typed by a link-port type of the
// node's platform.
class PXLinkPort : public PXNodePart
{
public:
    explicit PXLinkPort(PXNode *node);

    void setType(const QString &type);
    bool load(const QDomElement &element);
    // The port's element of the system description, with its current values, made in document.
    QDomElement copyStructure(QDomDocument &document) const;

    bool isInUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }

private:
    PXMetaLinkPort *meta() const;

    bool m_inUse = false;
};
