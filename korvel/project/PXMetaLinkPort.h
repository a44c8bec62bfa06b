/*
 * Adds to the shared structure the device type that a port's driver reference is limited to.
 */
#pragma once

#include "project/PXMetaStructure.h"

class PXLinkPort;

// A link-port type, declared by a device-driver type of a platform.
class PXMetaLinkPort : public PXMetaStructure
{
public:
    using PXMetaStructure::PXMetaStructure;

    bool load(const QDomElement &element);
    void createProperties(PXLinkPort *linkPort) const;
    void loadSystemXml(PXLinkPort *linkPort, QDomElement &element) const;
    void saveSystemXml(const PXLinkPort *linkPort, QDomElement &element) const;

    QString deviceType() const { return m_deviceType; }
    void setDeviceType(const QString &deviceType) { m_deviceType = deviceType; }

private:
    // Empty until setDeviceType() is called; load() does not read it from the element.
    QString m_deviceType;
};
