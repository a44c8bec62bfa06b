/*
 * Turns link-port definitions into properties of port objects, and leaves the reading and writing
 * of their fields to the base class.
 */
#include "project/PXMetaLinkPort.h"

#include "project/PXLinkPort.h"
#include "project/PXNode.h"
#include "project/PXProperty.h"

bool PXMetaLinkPort::load(const QDomElement &element)
{
    return loadStructure(element, QStringLiteral("Unknown Link Port attribute %1")) && finishLoad(element);
}

void PXMetaLinkPort::createProperties(PXLinkPort *linkPort) const
{
    PXNode *node = linkPort->node();
    // The provider lists only devices of m_deviceType, so setDeviceType() has to come before this;
    // the port's node must not be null.
    linkPort->addProperty(QStringLiteral("deviceDriver"),
                          new PXReferenceProperty(linkPort, node->deviceReferenceProvider(m_deviceType)));
    createDefinedProperties(linkPort);
}

void PXMetaLinkPort::loadSystemXml(PXLinkPort *linkPort, QDomElement &element) const
{
    loadFields(linkPort, element);
}

void PXMetaLinkPort::saveSystemXml(const PXLinkPort *linkPort, QDomElement &element) const
{
    saveFields(linkPort, element);
}
