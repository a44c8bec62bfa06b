#pragma once

#include "PXObject.h"

#include <QDomDocument>
#include <QDomElement>

class PXMetaDevice;
class PXNode;

// A device-driver instance of a node, typed by a device-driver type of the node's
// platform.
class PXDevice : public PXObject
{
public:
    explicit PXDevice(PXNode *node);

    QSet<QString> *uniqueValues(const QString &attribute) override;

    void setType(const QString &type);
    bool load(const QDomElement &element);
    // The device's element of the system description, with its link ports, made in document.
    QDomElement copyStructure(QDomDocument &document) const;

    PXNode *node() const;
    QString type() const { return m_type; }
    QDomElement structure() const { return m_structure; }
    void setStructure(const QDomElement &structure, const QDomDocument &document);

private:
    PXMetaDevice *meta() const;

    QString m_type;
    QDomElement m_structure;
    QDomDocument m_document;
};
