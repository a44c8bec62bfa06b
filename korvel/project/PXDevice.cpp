/*
 * Ties a device driver to the definition that its platform files under its type, and leaves the
 * reading, writing and property creation to that definition. load() keeps a private copy of the
 * definition's template in m_structure; copyStructure() later clones it and lets the definition
 * write the current values in.
 */
#include "project/PXDevice.h"

#include "project/PXDomFile.h"
#include "project/PXLog.h"
#include "project/PXMetaDevice.h"
#include "project/PXNode.h"
#include "project/PXPlatform.h"

PXDevice::PXDevice(PXNode *node)
    : PXNodePart(node)
{
}

PXMetaDevice *PXDevice::meta() const
{
    const PXPlatform *platform = node()->platform();
    // Null both without a platform and for a type the platform does not list.
    return platform ? platform->metaDevices.value(m_type) : nullptr;
}

void PXDevice::setType(const QString &type)
{
    m_type = type;
    if (PXMetaDevice *definition = meta()) {
        definition->createProperties(this);
        m_structure.setAttribute(QStringLiteral("type"), type);
    }
}

bool PXDevice::load(const QDomElement &element)
{
    m_type = element.attribute(QStringLiteral("type"));
    if (m_type.isEmpty()) {
        PXLog::critical(QStringLiteral("device driver doesn`t have type attribute"));
        return false;
    }
    PXMetaDevice *definition = meta();
    if (!definition) {
        PXLog::critical(QStringLiteral("unknown device driver type %1").arg(m_type));
        return false;
    }
    // A QDomElement is a handle to a shared node: this gives the definition a non-const handle,
    // and changes made through it reach the caller's element.
    QDomElement consumed = element;
    definition->loadSystemXml(this, consumed);
    m_structure = PXDomFile::deepCopy(definition->templateElement(), m_document);
    m_structure.setAttribute(QStringLiteral("type"), m_type);
    return true;
}

QDomElement PXDevice::copyStructure(QDomDocument &document) const
{
    // The import belongs to document but has no parent yet; the caller must insert it.
    QDomElement copy = document.importNode(m_structure, true).toElement();
    if (PXMetaDevice *definition = meta())
        definition->saveSystemXml(this, copy);
    return copy;
}
