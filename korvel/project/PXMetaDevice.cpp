#include "PXMetaDevice.h"

#include "PXMetaLinkPort.h"
#include "PXPlatform.h"

bool PXMetaDevice::load(QDomElement element)
{
    if (!loadStructure(element, QStringLiteral("Unknown Device attribute %1")))
        return false;
    const QDomElement linkPortElement = element.firstChildElement(QStringLiteral("linkPort"));
    if (!linkPortElement.isNull()) {
        auto *linkPort = new PXMetaLinkPort(platform());
        if (!linkPort->load(linkPortElement)) {
            delete linkPort;
            return false;
        }
        linkPort->setDeviceType(name());
        platform()->storeMetaLinkPort(linkPortElement.attribute(QStringLiteral("name")), linkPort);
        element.removeChild(linkPortElement);
    }
    return finishLoad(element);
}
