#pragma once

#include "PXMetaStructure.h"

// A link-port type, declared by a device-driver type of a platform.
class PXMetaLinkPort : public PXMetaStructure
{
public:
    using PXMetaStructure::PXMetaStructure;

    bool load(const QDomElement &element);

    QString deviceType() const { return m_deviceType; }
    void setDeviceType(const QString &deviceType) { m_deviceType = deviceType; }

private:
    QString m_deviceType;
};
