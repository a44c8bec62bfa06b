#pragma once

#include "project/KDAbstractNode.h"
#include "project/PXProperty.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QSet>

class PXDevice;
class PXLinkPort;
class PXPlatform;
class KDNodeGroup;
class TopologyNode;

// One processing node, typed by a platform of the meta-model, with its build
// settings, link ports and devices and the registries that keep the unique values
// of its link ports and devices unique within the node.
class PXNode : public KDAbstractNode
{
    Q_OBJECT
public:
    // The devices of a node offered to the device-driver reference of a link port.
    class DeviceReferenceProvider : public PXAbstractReferenceProvider
    {
    public:
        DeviceReferenceProvider(PXNode *node, const QString &deviceType);
        QStringList names() override;
        QObject *lookup(const QString &name) override;
        QString displayName(QObject *candidate) override;

    private:
        PXNode *m_node;
        QString m_deviceType;
    };

    explicit PXNode(QObject *parent);
    ~PXNode() override;

    void syncFromProperties() override;
    QString toolTip() override;
    QSet<QString> *uniqueValues(const QString &attribute) override;
    // A file or folder that the build or the designer makes from the name would not fit its name.
    QString nameRefusal(const QString &name) const override;

    bool load(const QDomElement &element);
    void save(QDomElement &element);
    void setType(const QString &type);
    // A node of a node-group type, never part of a project: it does not count as an
    // Ada node, and its values take no place among the project's unique values.
    void markAsTemplate() { m_template = true; }
    // A deep copy for the node group: properties, build settings, link ports and devices.
    PXNode *clone(KDNodeGroup *nodeGroup);

    QString type() const { return m_type; }
    QString name() const { return m_name; }
    QString fullName() const;
    QString index() const { return m_index; }
    void setIndex(const QString &index) { m_index = index; }
    PXPlatform *platform() const;
    KDNodeGroup *nodeGroup() const { return m_nodeGroup; }
    void setNodeGroup(KDNodeGroup *nodeGroup) { m_nodeGroup = nodeGroup; }

    const QList<PXLinkPort *> &linkPorts() const { return m_linkPorts; }
    const QList<PXDevice *> &devices() const { return m_devices; }
    void addLinkPort(PXLinkPort *linkPort);
    void addDevice(PXDevice *device);
    void removeLinkPort(PXLinkPort *linkPort);
    void removeDevice(PXDevice *device);
    PXLinkPort *linkPort(const QString &name) const;
    // The node's registry of a registry name, created on first use.
    QSet<QString> *registry(const QString &name);
    // Provider objects live as long as the node.
    PXAbstractReferenceProvider *deviceReferenceProvider(const QString &deviceType);
    // The item that draws the node in the topology diagram, not owned; null until one is made.
    TopologyNode *diagramItem() const { return m_diagramItem; }
    void setDiagramItem(TopologyNode *item) { m_diagramItem = item; }


signals:
    void linkPortAdded(PXLinkPort *s);
    void linkPortRemoved(PXLinkPort *s);
    void linkPortChanged(PXLinkPort *s);
    void deviceAdded(PXDevice *d);
    void deviceRemoved(PXDevice *d);
    void deviceChanged(PXDevice *d);

private slots:
    void linkPortUpdate();
    void deviceUpdate();

private:
    void releaseUniqueValues(PXObject *object, const QList<QPair<QString, QString>> &uniqueAttributes);
    void followAdaSupport();

    QString m_type;
    QList<PXDevice *> m_devices;
    QList<PXLinkPort *> m_linkPorts;
    QHash<QString, QSet<QString>> m_registries;
    QHash<QString, DeviceReferenceProvider *> m_deviceProviders;
    QString m_name;
    bool m_adaSupport = false;
    bool m_template = false;
    KDNodeGroup *m_nodeGroup = nullptr;
    QString m_index;
    TopologyNode *m_diagramItem = nullptr;
};
