#pragma once

#include "project/PXNodePart.h"

class PXMetaDevice;

// A device-driver instance of a node, typed by a device-driver type of the node's
// platform.
class PXDevice : public PXNodePart
{
public:
    explicit PXDevice(PXNode *node);

    void setType(const QString &type);
    bool load(const QDomElement &element);
    // The device's element of the system description, with its link ports, made in document.
    QDomElement copyStructure(QDomDocument &document) const;

private:
    PXMetaDevice *meta() const;
};
