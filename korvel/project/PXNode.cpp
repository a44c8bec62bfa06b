/*
 * Models one node of a system, with its link ports and devices. The platform found under the
 * node's type does the reading, writing and property creation; the node keeps the lists, passes on
 * updates of its parts as its own signals, and holds registries of unique values for them. Because
 * the platform is looked up through the system, a node needs its system before load() or setType()
 * can fill it. load() and syncFromProperties() both finish by bringing the system's count of Ada
 * nodes up to date.
 */
#include "project/PXNode.h"

#include "project/KDNodeGroup.h"
#include "project/PXDevice.h"
#include "project/PXDomFile.h"
#include "project/PXFileNameLimit.h"
#include "project/PXLinkPort.h"
#include "project/PXLog.h"
#include "project/PXMetaAttribute.h"
#include "project/PXMetaAttributeTable.h"
#include "project/PXMetaDevice.h"
#include "project/PXMetaLinkPort.h"
#include "project/PXPlatform.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

// --- DeviceReferenceProvider -------------------------------------------------

PXNode::DeviceReferenceProvider::DeviceReferenceProvider(PXNode *node, const QString &deviceType)
    : m_node(node)
    , m_deviceType(deviceType)
{
}

QStringList PXNode::DeviceReferenceProvider::names()
{
    QStringList result;
    for (PXDevice *device : m_node->devices()) {
        if (device->type() == m_deviceType)
            result << device->value(QStringLiteral("name"));
    }
    return result;
}

QObject *PXNode::DeviceReferenceProvider::lookup(const QString &name)
{
    for (PXDevice *device : m_node->devices()) {
        if (device->value(QStringLiteral("name")) == name)
            return device;
    }
    return nullptr;
}

QString PXNode::DeviceReferenceProvider::displayName(QObject *candidate)
{
    // The cast is unchecked: the candidate has to be a PXDevice, such as lookup() returns.
    return static_cast<PXDevice *>(candidate)->value(QStringLiteral("name"));
}

// --- PXNode ------------------------------------------------------------------

PXNode::PXNode(QObject *parent)
    : KDAbstractNode(parent)
{
}

PXNode::~PXNode()
{
    // The node owns the providers that deviceReferenceProvider() handed out, so their users must
    // not call them after this.
    qDeleteAll(m_deviceProviders);
}

PXPlatform *PXNode::platform() const
{
    PXSystem *owner = system();
    // Null without a system, and for a type the meta-model does not know.
    return owner ? owner->metamodel()->platforms.value(m_type) : nullptr;
}

QString PXNode::fullName() const
{
    const QString name = value(QStringLiteral("name"));
    // Node n in group g gives g:n; a node outside any group gives n.
    return m_nodeGroup ? m_nodeGroup->value(QStringLiteral("name")) + QLatin1Char(':') + name : name;
}

QString PXNode::toolTip()
{
    return QStringLiteral("<b>%1</b> %2 node").arg(value(QStringLiteral("name")).toHtmlEscaped(), m_type);
}

QSet<QString> *PXNode::uniqueValues(const QString &attribute)
{
    // A template's name would otherwise hold the name of every member made from it.
    PXSystem *owner = m_template ? nullptr : system();
    return owner ? owner->uniqueValues(attribute) : nullptr;
}

QString PXNode::nameRefusal(const QString &name) const
{
    return PXFileNameLimit::refusal(QStringLiteral("node"), name, PXFileNameLimit::nodeFileNames(this));
}

QSet<QString> *PXNode::registry(const QString &name)
{
    // Made empty on first use. The set belongs to this node, so equal values in different nodes do
    // not clash.
    return &m_registries[name];
}

PXAbstractReferenceProvider *PXNode::deviceReferenceProvider(const QString &deviceType)
{
    // A reference to the map's slot, so the assignment below stores the new provider and later
    // calls for that type return it.
    DeviceReferenceProvider *&provider = m_deviceProviders[deviceType];
    if (!provider)
        provider = new DeviceReferenceProvider(this, deviceType);
    return provider;
}

bool PXNode::load(const QDomElement &element)
{
    const QString type = element.attribute(QStringLiteral("type"));
    if (type.isEmpty()) {
        PXLog::critical(QStringLiteral("node doesn`t have type attribute"));
        return false;
    }
    const QString csp = element.attribute(QStringLiteral("csp"));
    // Type a with csp b gives a/b; a metaModelId, when present, replaces the whole, yet the type
    // attribute is still required.
    m_type = csp.isEmpty() ? type : type + QLatin1Char('/') + csp;
    const QString metaModelId = element.attribute(QStringLiteral("metaModelId"));
    if (!metaModelId.isEmpty())
        m_type = metaModelId;
    PXPlatform *definition = platform();
    if (!definition) {
        reportUnknownType(QStringLiteral("Unknown node type %1").arg(m_type));
        return false;
    }
    if (!definition->loadSystemXml(this, element)) {
        // A node left out leaves its name free for the nodes that are read.
        releaseUniqueProperties();
        return false;
    }
    m_name = value(QStringLiteral("name"));
    // The result is not used: a port that is not valid does not make the load fail.
    for (PXLinkPort *port : qAsConst(m_linkPorts))
        port->isValid();
    followAdaSupport();
    return true;
}

void PXNode::save(QDomElement &element)
{
    if (PXPlatform *definition = platform())
        definition->saveSystemXml(this, element);
}

PXNode *PXNode::clone(KDNodeGroup *nodeGroup)
{
    // The node's element holds everything it has; reading it back gives the copy.
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("node"));
    // Without a platform save() writes nothing; load() then finds no type, and clone() returns
    // null.
    save(element);
    auto *copy = new PXNode(parent());
    copy->setNodeGroup(nodeGroup);
    if (!copy->load(element)) {
        delete copy;
        return nullptr;
    }
    // The element holds the index only for a member of a group, which a
    // template node is not.
    copy->setIndex(m_index);
    return copy;
}

void PXNode::setType(const QString &type)
{
    m_type = type;
    // With an unknown type, or before the node has a system, the type is kept but no properties
    // are made.
    if (PXPlatform *definition = platform())
        definition->createProperties(this);
}

void PXNode::syncFromProperties()
{
    m_name = value(QStringLiteral("name"));
    followAdaSupport();
}

void PXNode::followAdaSupport()
{
    const bool wanted = value(QStringLiteral("ada_support")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    // m_adaSupport holds what was last counted, so repeated calls with the same value leave the
    // count alone and only a change moves it by one. Template nodes are not counted.
    if (wanted == m_adaSupport || !system() || m_template)
        return;
    m_adaSupport = wanted;
    if (wanted)
        system()->incrementAdaNodes();
    else
        system()->decrementAdaNodes();
}

void PXNode::addLinkPort(PXLinkPort *linkPort)
{
    m_linkPorts.append(linkPort);
    connect(linkPort, &PXObject::updated, this, &PXNode::linkPortUpdate);
    emit linkPortAdded(linkPort);
}

void PXNode::addDevice(PXDevice *device)
{
    m_devices.append(device);
    connect(device, &PXObject::updated, this, &PXNode::deviceUpdate);
    emit deviceAdded(device);
}

void PXNode::removeLinkPort(PXLinkPort *linkPort)
{
    m_linkPorts.removeAll(linkPort);
    disconnect(linkPort, &PXObject::updated, this, &PXNode::linkPortUpdate);
    // The port is not deleted here, and its unique values are given back only after this signal,
    // while its properties can still be read.
    emit linkPortRemoved(linkPort);
    const PXPlatform *definition = platform();
    if (const PXMetaLinkPort *meta = definition ? definition->metaLinkPorts.value(linkPort->type()) : nullptr)
        releaseUniqueValues(linkPort, meta->uniqueAttributes());
}

void PXNode::removeDevice(PXDevice *device)
{
    m_devices.removeAll(device);
    disconnect(device, &PXObject::updated, this, &PXNode::deviceUpdate);
    emit deviceRemoved(device);
    const PXPlatform *definition = platform();
    if (const PXMetaDevice *meta = definition ? definition->metaDevices.value(device->type()) : nullptr)
        releaseUniqueValues(device, meta->uniqueAttributes());
}

void PXNode::releaseUniqueValues(PXObject *object, const QList<QPair<QString, QString>> &uniqueAttributes)
{
    for (const auto &unique : uniqueAttributes) {
        PXAbstractProperty *property = object->property(unique.second);
        // The registry does not record who holds a value, so removing one that belongs to another
        // object would free it as well. An invalid property therefore removes nothing.
        if (property && property->isValid())
            registry(unique.first)->remove(property->value());
    }
}

PXLinkPort *PXNode::linkPort(const QString &name) const
{
    for (PXLinkPort *port : m_linkPorts) {
        if (port->value(QStringLiteral("name")) == name)
            return port;
    }
    return nullptr;
}

void PXNode::linkPortUpdate()
{
    // sender() is the port only when the signal connected in addLinkPort() made the call; a direct
    // call would pass on null.
    emit linkPortChanged(static_cast<PXLinkPort *>(sender()));
}

void PXNode::deviceUpdate()
{
    emit deviceChanged(static_cast<PXDevice *>(sender()));
}

