/*
 * Holds one end of a link as a node reference plus a port of that node, written together as
 * node:port. The reference property keeps the node; the port is kept by name, and by pointer once
 * it is found. isValid() repeats a look-up that found no port. The editor receives the two parts
 * separately and they are joined again when its value is read.
 */
#include "project/PXLinkPortProperty.h"

#include "project/editors/LinkPortEditor.h"
#include "project/PXLinkPort.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"

PXLinkPortProperty::PXLinkPortProperty(PXObject *owner, PXSystem *system, const QString &nodeText)
    : PXWidgetEditedProperty(owner, system->nodeReferenceProvider(), nodeText, QStringLiteral("link_port"))
    , m_system(system)
{
}

PXNode *PXLinkPortProperty::node() const
{
    return static_cast<PXNode *>(referencedObject());
}

bool PXLinkPortProperty::setLinkPort(const QString &portName)
{
    // The port is looked up on the referenced node, so the node must be set first. True means only
    // that there is a node; the port may still be null.
    PXNode *referenced = node();
    if (!referenced)
        return false;
    m_portName = portName;
    m_linkPort = referenced->linkPort(portName);
    return true;
}

QString PXLinkPortProperty::linkPortName() const
{
    // A port that was found gives its current name, so a changed name shows here.
    return m_linkPort ? m_linkPort->value(QStringLiteral("name")) : m_portName;
}

QString PXLinkPortProperty::value() const
{
    return PXReferenceProperty::value() + QLatin1Char(':') + linkPortName();
}

void PXLinkPortProperty::setValue(const QString &text)
{
    // The last colon separates the port, because a group member's name has a colon of its own:
    // G:A:p is port p of node G:A.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) {
        PXReferenceProperty::setValue(text);
        return;
    }
    PXReferenceProperty::setValue(text.left(colon));
    const QString portName = text.mid(colon + 1);
    if (!portName.isEmpty())
        setLinkPort(portName);
}

// Tests a text without changing the property, whereas the overload without arguments may fill in
// the port.
bool PXLinkPortProperty::isValid(const QString &candidate) const
{
    const int colon = candidate.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    PXNode *candidateNode = m_system->node(candidate.left(colon));
    return candidateNode && candidateNode->linkPort(candidate.mid(colon + 1));
}

bool PXLinkPortProperty::isValid()
{
    if (!PXReferenceProperty::isValid())
        return false;
    if (!m_linkPort)
        m_linkPort = node()->linkPort(m_portName);
    return m_linkPort != nullptr;
}

LinkPortEditor *PXLinkPortProperty::makeEditor(QWidget *parent) const
{
    return new LinkPortEditor(m_system, parent);
}

void PXLinkPortProperty::setEditorData(QWidget *editor) const
{
    auto *linkPortEditor = static_cast<LinkPortEditor *>(editor);
    // The base class value() leaves out the port, which the editor takes separately.
    linkPortEditor->setNode(PXReferenceProperty::value());
    linkPortEditor->setLinkPort(linkPortName());
}

QString PXLinkPortProperty::editorValue(QWidget *editor) const
{
    const auto *linkPortEditor = static_cast<LinkPortEditor *>(editor);
    return linkPortEditor->nodeName() + QLatin1Char(':') + linkPortEditor->linkPortName();
}

PXAbstractProperty *PXLinkPortProperty::clone() const
{
    // The copy refers to the same port; no second port is made.
    return new PXLinkPortProperty(*this);
}
