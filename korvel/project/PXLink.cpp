/*
 * Connects link ports of two different nodes, saves the connection and keeps the ports' in-use
 * flags in step with it. A link gets its ends either from init(), naming no node yet, or from
 * load() through makeEnds(); its properties are added once the ends exist. isValid() does more
 * than test: when the ends pass, it marks their ports and frees those held before. The two held
 * ports record what the link itself occupies, so that its own flags do not count as a conflict.
 */
#include "project/PXLink.h"

#include "project/KDNodeGroup.h"
#include "project/PXLinkPort.h"
#include "project/PXLinkPortProperty.h"
#include "project/PXLog.h"
#include "project/PXNode.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"

PXLink::PXLink(PXSystem *system, KDNodeGroup *nodeGroup)
    : PXObject(system)
    , m_nodeGroup(nodeGroup)
{
}

QString PXLink::groupPrefix() const
{
    return m_nodeGroup ? m_nodeGroup->value(QStringLiteral("name")) + QLatin1Char(':') : QString();
}

PXSystem *PXLink::system() const
{
    // The cast is unchecked and relies on the parent being the system given to the constructor.
    return static_cast<PXSystem *>(parent());
}

QSet<QString> *PXLink::uniqueValues(const QString &attribute)
{
    return system()->uniqueValues(attribute);
}

void PXLink::addProperties(const QString &kind)
{
    // Both ends must have been made before this, as they are registered here as properties.
    addProperty(QStringLiteral("endPoint1"), m_endPoint1);
    addProperty(QStringLiteral("endPoint2"), m_endPoint2);
    addProperty(QStringLiteral("type"),
                new PXEnumProperty(this, kind, {QStringLiteral("unidirectional"), QStringLiteral("bidirectional")}));
}

void PXLink::init()
{
    m_endPoint1 = new PXLinkPortProperty(this, system());
    m_endPoint2 = new PXLinkPortProperty(this, system());
    addProperties(QLatin1String(""));
}

bool PXLink::makeEnds(const QString &source, const QString &sourcePort, const QString &target,
                      const QString &targetPort)
{
    m_endPoint1 = new PXLinkPortProperty(this, system(), source);
    m_endPoint2 = new PXLinkPortProperty(this, system(), target);
    // setLinkPort() succeeds as soon as the node is found, even if that node has no such port, so
    // the ports themselves are tested afterwards.
    if (m_endPoint1->setLinkPort(sourcePort) && m_endPoint2->setLinkPort(targetPort)) {
        m_heldSourcePort = m_endPoint1->linkPort();
        m_heldTargetPort = m_endPoint2->linkPort();
        if (m_heldSourcePort && m_heldTargetPort)
            return true;
    }
    // The ends are not registered as properties yet, so they are deleted here. The link is left
    // with null ends and no held ports.
    delete m_endPoint1;
    delete m_endPoint2;
    m_endPoint1 = m_endPoint2 = nullptr;
    m_heldSourcePort = m_heldTargetPort = nullptr;
    return false;
}

bool PXLink::load(const QDomElement &element)
{
    const QString prefix = groupPrefix();
    // Inside a group the file holds the members' short names: in group G, the source A is looked
    // up as G:A.
    if (!makeEnds(prefix + element.attribute(QStringLiteral("source")), element.attribute(QStringLiteral("sourcePort")),
                  prefix + element.attribute(QStringLiteral("target")), element.attribute(QStringLiteral("targetPort"))))
        return false;
    addProperties(element.attribute(QStringLiteral("kind")));
    markPortsUsed();
    return true;
}

QString PXLink::unreadDescription(const QDomElement &element) const
{
    const QString prefix = groupPrefix();
    QStringList ends;
    QString missing;
    for (const char *end : {"source", "target"}) {
        const QString node = prefix + element.attribute(QString::fromLatin1(end));
        const QString port = element.attribute(QString::fromLatin1(end) + QStringLiteral("Port"));
        ends << node + QLatin1Char(':') + port;
        const PXNode *found = system()->node(node);
        // The source is examined first and the first problem found is the one reported. Once a
        // problem is noted the port test is cut short, which also keeps a null node from being
        // used.
        if (missing.isEmpty() && !found)
            missing = QStringLiteral("the node %1 does not exist").arg(node);
        else if (missing.isEmpty() && !found->linkPort(port))
            missing = QStringLiteral("the node %1 has no link port %2").arg(node, port);
    }
    return QStringLiteral("the link from %1 to %2: %3").arg(ends.at(0), ends.at(1), missing);
}

void PXLink::save(QDomElement &element) const
{
    const QString prefix = groupPrefix();
    // The base class value() is the node name alone; the override would add the port, which is
    // saved in its own attribute.
    QString source = m_endPoint1->PXReferenceProperty::value();
    QString target = m_endPoint2->PXReferenceProperty::value();
    // Takes off what load() puts in front: in group G, the end G:A is saved as A.
    if (!prefix.isEmpty()) {
        if (source.startsWith(prefix))
            source = source.mid(prefix.size());
        if (target.startsWith(prefix))
            target = target.mid(prefix.size());
    }
    element.setAttribute(QStringLiteral("source"), source);
    element.setAttribute(QStringLiteral("target"), target);
    element.setAttribute(QStringLiteral("sourcePort"), m_endPoint1->linkPortName());
    element.setAttribute(QStringLiteral("targetPort"), m_endPoint2->linkPortName());
    element.setAttribute(QStringLiteral("kind"), value(QStringLiteral("type")));
}

// This and the next three accessors give null while the ends do not exist, so they can be called
// on a link that failed to load.
PXNode *PXLink::sourceNode() const
{
    return m_endPoint1 ? m_endPoint1->node() : nullptr;
}

PXNode *PXLink::targetNode() const
{
    return m_endPoint2 ? m_endPoint2->node() : nullptr;
}

PXLinkPort *PXLink::sourcePort() const
{
    return m_endPoint1 ? m_endPoint1->linkPort() : nullptr;
}

PXLinkPort *PXLink::targetPort() const
{
    return m_endPoint2 ? m_endPoint2->linkPort() : nullptr;
}

void PXLink::markPortsUsed()
{
    for (PXLinkPort *port : {sourcePort(), targetPort()}) {
        if (port)
            port->setInUse(true);
    }
}

// Clears only the flags. The ends keep their ports, so markPortsUsed() can set the same flags
// again.
void PXLink::releasePorts()
{
    for (PXLinkPort *port : {sourcePort(), targetPort()}) {
        if (port)
            port->setInUse(false);
    }
}

bool PXLink::refuse(const QString &text)
{
    PXPrompt::instance()->critical(QStringLiteral("Error"), text);
    m_errorReported = true;
    return false;
}

void PXLink::takePort(PXLinkPort *&held, PXLinkPort *port)
{
    // A port that stays the same must keep its flag, which the caller has just set. Moving from p1
    // to p2 frees p1; staying on p1 frees nothing.
    if (held && held != port)
        held->setInUse(false);
    held = port;
}

bool PXLink::isValid()
{
    // The ends' own isValid() also retries a port that was not found earlier, so both ports are
    // non-null after this test.
    if (!m_endPoint1 || !m_endPoint2 || !m_endPoint1->isValid() || !m_endPoint2->isValid())
        return false;
    PXLinkPort *port1 = sourcePort();
    PXLinkPort *port2 = targetPort();
    // Members of two groups of one type share their own names: only the full names tell them apart.
    const QString node1 = sourceNode()->fullName();
    const QString node2 = targetNode()->fullName();
    const QString name1 = port1->value(QStringLiteral("name"));
    const QString name2 = port2->value(QStringLiteral("name"));
    if (node1 == node2) {
        PXLog::warning(QStringLiteral("source and target nodes can't be the same"));
        return false;
    }
    // A message was already shown by refuse(), so the next check that gets this far fails silently
    // and clears the flag. The one after it tests the ports again.
    if (m_errorReported) {
        m_errorReported = false;
        return false;
    }
    if (port1->type() != port2->type())
        return refuse(QStringLiteral("Link Port %1 cannot be connected due to having incompatible Link Port types")
                          .arg(node1 + QLatin1Char(':') + name1 + QStringLiteral(" and ") + node2 + QLatin1Char(':') + name2));
    // The port this link already holds is in use because of the link itself and must not be
    // refused.
    if (port1->isInUse() && port1 != m_heldSourcePort)
        return refuse(QStringLiteral("Link Port %1:%2 is already in use").arg(node1, name1));
    if (port2->isInUse() && port2 != m_heldTargetPort)
        return refuse(QStringLiteral("Link Port %1:%2 is already in use").arg(node2, name2));
    // Flags change only after the last check has passed, so a refused link leaves both its old and
    // its new ports as they were.
    port1->setInUse(true);
    port2->setInUse(true);
    takePort(m_heldSourcePort, port1);
    takePort(m_heldTargetPort, port2);
    return true;
}
