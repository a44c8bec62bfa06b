/*
 * Gives a link port its type from the node's platform and carries its values between the port and
 * its XML element. setType() and load() both find the type's definition through meta(), and both
 * leave the port marked free when they succeed, so a link has to mark it afterwards.
 */
#include "project/PXLinkPort.h"

#include "project/PXDomFile.h"
#include "project/PXLog.h"
#include "project/PXMetaLinkPort.h"
#include "project/PXNode.h"
#include "project/PXPlatform.h"

PXLinkPort::PXLinkPort(PXNode *node)
    : PXNodePart(node)
{
}

PXMetaLinkPort *PXLinkPort::meta() const
{
    const PXPlatform *platform = node()->platform();
    return platform ? platform->metaLinkPorts.value(m_type) : nullptr;
}

void PXLinkPort::setType(const QString &type)
{
    m_type = type;
    m_inUse = false;
    // An unknown type is still kept by name, but brings no properties.
    if (PXMetaLinkPort *definition = meta()) {
        definition->createProperties(this);
        m_structure.setAttribute(QStringLiteral("type"), type);
    }
}

bool PXLinkPort::load(const QDomElement &element)
{
    m_type = element.attribute(QStringLiteral("type"));
    if (m_type.isEmpty()) {
        PXLog::critical(QStringLiteral("linkPort has no type attribute"));
        return false;
    }
    PXMetaLinkPort *definition = meta();
    if (!definition) {
        PXLog::critical(QStringLiteral("unknown linkPort type %1").arg(m_type));
        return false;
    }
    // Copying a QDomElement copies only the handle, so both names refer to the caller's element.
    QDomElement consumed = element;
    definition->loadSystemXml(this, consumed);
    m_structure = PXDomFile::deepCopy(consumed, m_document);
    m_inUse = false;
    return true;
}

QDomElement PXLinkPort::copyStructure(QDomDocument &document) const
{
    // Values are written into an imported copy, so the stored element stays unchanged.
    QDomElement copy = document.importNode(m_structure, true).toElement();
    if (PXMetaLinkPort *definition = meta())
        definition->saveSystemXml(this, copy);
    return copy;
}
