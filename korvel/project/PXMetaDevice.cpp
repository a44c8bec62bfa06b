/*
 * Reads the definition of a device type, then uses it to give devices their properties and to move
 * them to and from the system description. Loading also files the nested linkPort definition with
 * the platform. Ports and devices are tied by the device's name: reading stores it in the port's
 * deviceDriver property, and writing selects ports by it.
 */
#include "project/PXMetaDevice.h"

#include "project/PXDevice.h"
#include "project/PXDomFile.h"
#include "project/PXLinkPort.h"
#include "project/PXNode.h"
#include "project/PXProperty.h"

#include "project/PXMetaLinkPort.h"
#include "project/PXPlatform.h"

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
        // finishLoad gets the element without its linkPort. QDomElement copies share their node,
        // so the caller's tree loses the child too.
        element.removeChild(linkPortElement);
    }
    return finishLoad(element);
}

void PXMetaDevice::createProperties(PXDevice *device) const
{
    createDefinedProperties(device);
}

void PXMetaDevice::loadSystemXml(PXDevice *device, QDomElement &element) const
{
    loadFields(device, element);
    PXNode *node = device->node();
    // loadFields has to run first, since the name taken here goes into the deviceDriver of the
    // ports created below.
    const QString deviceName = device->value(QStringLiteral("name"));
    for (QDomElement child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("linkPort"))
            continue;
        element.removeChild(child);
        auto *linkPort = new PXLinkPort(node);
        if (!linkPort->load(child)) {
            delete linkPort;
            continue;
        }
        linkPort->addProperty(QStringLiteral("deviceDriver"),
                              new PXReferenceProperty(linkPort, node->deviceReferenceProvider(name()), deviceName));
        node->addLinkPort(linkPort);
    }
    device->setPropertyOrder(attributeOrder());
}

void PXMetaDevice::saveSystemXml(const PXDevice *device, QDomElement &element) const
{
    saveFields(device, element);
    QDomDocument document = element.ownerDocument();
    const QString deviceName = device->value(QStringLiteral("name"));
    for (const PXLinkPort *linkPort : device->node()->linkPorts()) {
        // One node can hold ports of several devices. With eth0 and can0 on it, a port whose
        // deviceDriver is eth0 is written only for eth0.
        if (linkPort->value(QStringLiteral("deviceDriver")) == deviceName)
            element.appendChild(linkPort->copyStructure(document));
    }
}
