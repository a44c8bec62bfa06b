#pragma once

#include "project/PXMetaStructure.h"

class PXDevice;

// A device-driver type of a platform, with the link-port type it serves.
class PXMetaDevice : public PXMetaStructure
{
public:
    using PXMetaStructure::PXMetaStructure;

    // Also files the declared link-port type in the platform's table.
    bool load(QDomElement element);
    void createProperties(PXDevice *device) const;
    // Also creates the link ports the element holds and adds them to the node.
    void loadSystemXml(PXDevice *device, QDomElement &element) const;
    // Also appends the elements of the node's link ports that name the device.
    void saveSystemXml(const PXDevice *device, QDomElement &element) const;
};
