#pragma once

#include "project/PXObject.h"

#include <QDomElement>

class KDNodeGroup;
class PXLinkPort;
class PXLinkPortProperty;
class PXNode;
class PXSystem;
class TopologyLink;

// A net link between a link port of one node and a link port of another. It
// holds the in-use flag of the ports it connects.
class PXLink : public PXObject
{
public:
    explicit PXLink(PXSystem *system, KDNodeGroup *nodeGroup = nullptr);

    bool isValid() override;
    QSet<QString> *uniqueValues(const QString &attribute) override;

    // Gives a link being drawn its properties, with ends that name no node yet.
    void init();
    bool load(const QDomElement &element);
    // What an element that did not load names and why it could not: "the link
    // from A:p to B:q, whose node B does not exist".
    QString unreadDescription(const QDomElement &element) const;
    void save(QDomElement &element) const;

    PXNode *sourceNode() const;
    PXNode *targetNode() const;
    PXLinkPort *sourcePort() const;
    PXLinkPort *targetPort() const;
    void markPortsUsed();
    void releasePorts();
    KDNodeGroup *nodeGroup() const { return m_nodeGroup; }
    // The item that draws the link in the topology diagram, not owned; null until one is made.
    TopologyLink *diagramItem() const { return m_diagramItem; }
    void setDiagramItem(TopologyLink *item) { m_diagramItem = item; }

private:
    PXSystem *system() const;
    // The group's name and a colon, put before member names; empty at the top level.
    QString groupPrefix() const;
    bool makeEnds(const QString &source, const QString &sourcePort, const QString &target,
                  const QString &targetPort);
    void addProperties(const QString &kind);
    // Shows the message and remembers that one was shown.
    bool refuse(const QString &text);
    static void takePort(PXLinkPort *&held, PXLinkPort *port);

    PXLinkPortProperty *m_endPoint1 = nullptr;
    PXLinkPortProperty *m_endPoint2 = nullptr;
    PXLinkPort *m_heldSourcePort = nullptr;
    PXLinkPort *m_heldTargetPort = nullptr;
    bool m_errorReported = false;
    KDNodeGroup *m_nodeGroup;
    TopologyLink *m_diagramItem = nullptr;
};
