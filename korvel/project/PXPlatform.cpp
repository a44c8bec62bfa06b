#include "PXPlatform.h"

#include "PXDomFile.h"
#include "PXLog.h"
#include "PXMetaAttribute.h"
#include "PXMetaDevice.h"
#include "PXMetaLinkPort.h"
#include "PXDevice.h"
#include "PXEntity.h"
#include "PXLinkPort.h"
#include "PXMetaEntity.h"
#include "PXMetaComponent.h"
#include "PXNode.h"
#include "PXSystem.h"
#include "PXSystemMetamodel.h"

PXPlatform::PXPlatform(PXSystemMetamodel *metamodel)
    : metamodel(metamodel)
{
}

PXPlatform::~PXPlatform()
{
    qDeleteAll(metaDevices);
    qDeleteAll(metaLinkPorts);
}

bool PXPlatform::loadMetamodel(const QString &path)
{
    QDomDocument document;
    if (!PXDomFile::parseOrReport(path, document))
        return false;
    return readRoot(document.documentElement());
}

bool PXPlatform::readRoot(const QDomElement &root)
{
    if (root.tagName() != QLatin1String("platform")) {
        PXLog::critical(QStringLiteral("The file is not an metamodel file."));
        return false;
    }
    const QString version = root.attribute(QStringLiteral("version"), QStringLiteral("1.3"));
    if (version != QLatin1String("1.4") && version != QLatin1String("1.6.0")) {
        PXLog::critical(QStringLiteral("platform file is for different version of Korvel."));
        return false;
    }
    name = root.attribute(QStringLiteral("name"));
    csp = root.attribute(QStringLiteral("csp"));
    type = csp.isEmpty() ? name : name + QLatin1Char('/') + csp;
    metaModelId = root.attribute(QStringLiteral("metaModelId"));
    if (!metaModelId.isEmpty())
        type = metaModelId;
    hidden = root.attribute(QStringLiteral("hidden")) == QLatin1String("true");
    svgPath = root.attribute(QStringLiteral("svgPath"), QStringLiteral("Default.svg"));
    iconPath = root.attribute(QStringLiteral("iconPath"));
    help = root.attribute(QStringLiteral("help"));

    for (const QDomElement &child : PXDomFile::childElements(root)) {
        if (!readChild(child))
            return false;
        metaAttributes.applyUniqueRule(child);
    }
    if (!metaAttributes.contains(QStringLiteral("name"))) {
        PXLog::warning(QStringLiteral("Platform %1 doesn`t contain Name attribute").arg(type));
        return false;
    }
    return true;
}

bool PXPlatform::readChild(const QDomElement &child)
{
    const QString tag = child.tagName();
    const QString childName = child.attribute(QStringLiteral("name"));
    if (tag == QLatin1String("attribute")) {
        loadAttribute(child);
        platformAttributeNames.append(childName);
    } else if (tag == QLatin1String("function")) {
        metaAttributes.store(childName, new PXEntryPointMetaAttribute(child));
    } else if (tag == QLatin1String("template")) {
        templateText = child.text();
        templateExtension = child.attribute(QStringLiteral("extension"), QStringLiteral("c"));
    } else if (tag == QLatin1String("deviceDriver")) {
        return readDeviceDriver(child);
    } else if (tag == QLatin1String("attributes")) {
        return loadAttributes(child);
    } else {
        PXLog::warning(QStringLiteral("Unknown Platform attribute %1").arg(tag));
        return false;
    }
    return true;
}

bool PXPlatform::readDeviceDriver(const QDomElement &element)
{
    const QString deviceName = element.attribute(QStringLiteral("name"));
    auto *device = new PXMetaDevice(this);
    delete metaDevices.value(deviceName);
    metaDevices.insert(deviceName, device);
    return device->load(element);
}

bool PXPlatform::loadAttribute(const QDomElement &element)
{
    const QString attributeName = element.attribute(QStringLiteral("name"));
    const QString attributeType = element.attribute(QStringLiteral("type"));
    PXAbstractMetaAttribute *attribute = nullptr;
    if (attributeType == QLatin1String("string"))
        attribute = new PXStringMetaAttribute(element);
    else if (attributeType == QLatin1String("integer"))
        attribute = new PXIntMetaAttribute(element);
    else if (attributeType == QLatin1String("enum"))
        attribute = new PXEnumMetaAttribute(element);
    else if (attributeType == QLatin1String("filePath"))
        attribute = new PXFilePathMetaAttribute(element);
    else if (attributeType == QLatin1String("dirPath"))
        attribute = new PXDirPathMetaAttribute(element);
    if (!attribute) {
        PXLog::warning(QStringLiteral("Could not load the attribute %1, unknown type %2.")
                           .arg(attributeName, attributeType));
        return false;
    }
    metaAttributes.store(attributeName, attribute);
    return true;
}

bool PXPlatform::loadAttributes(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("attribute")) {
            PXLog::warning(QStringLiteral("Unknown Platform attribute %1").arg(child.tagName()));
            return false;
        }
        loadAttribute(child);
        metaAttributes.applyUniqueRule(child);
        groupedAttributeNames.append(child.attribute(QStringLiteral("name")));
    }
    return true;
}

void PXPlatform::storeMetaLinkPort(const QString &linkPortName, PXMetaLinkPort *linkPort)
{
    delete metaLinkPorts.value(linkPortName);
    metaLinkPorts.insert(linkPortName, linkPort);
}

// --- node element of the system description ---------------------------------

void PXPlatform::createProperties(PXNode *node) const
{
    for (const QString &attributeName : metaAttributes.order())
        node->addProperty(attributeName, metaAttributes.value(attributeName)->createProperty(node, QString()));
    node->setPropertyOrder(metaAttributes.order());
}

bool PXPlatform::loadSystemXml(PXNode *node, const QDomElement &element) const
{
    const QString nameKey = QStringLiteral("name");
    QStringList pending = metaAttributes.order();
    pending.removeAll(nameKey);
    pending.removeDuplicates();
    const QString nodeName = element.hasAttribute(nameKey) ? element.attribute(nameKey) : QString();
    node->addProperty(nameKey, metaAttributes.value(nameKey)->createProperty(node, nodeName));
    node->setIndex(element.attribute(QStringLiteral("index")));
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (!readNodeChild(node, child, pending))
            return false;
    }
    for (const QString &attributeName : qAsConst(pending))
        node->addProperty(attributeName, metaAttributes.value(attributeName)->createProperty(node, QString()));
    node->setPropertyOrder(metaAttributes.order());
    return true;
}

bool PXPlatform::readNodeChild(PXNode *node, const QDomElement &child, QStringList &pending) const
{
    const QString tag = child.tagName();
    if (tag == QLatin1String("linkPort")) {
        auto *linkPort = new PXLinkPort(node);
        if (!linkPort->load(child)) {
            delete linkPort;
            return false;
        }
        node->addLinkPort(linkPort);
    } else if (tag == QLatin1String("sourceFile")) {
        node->addFile(child.attribute(QStringLiteral("value")));
    } else if (tag == QLatin1String("lib")) {
        node->addLib(child.attribute(QStringLiteral("name")));
    } else if (tag == QLatin1String("qelLib")) {
        node->addQelLib(child.attribute(QStringLiteral("name")));
    } else if (tag == QLatin1String("libraryPath")) {
        node->addLibraryPath(child.attribute(QStringLiteral("path")));
    } else if (tag == QLatin1String("includePath")) {
        node->addIncludePath(child.attribute(QStringLiteral("path")));
    } else if (tag == QLatin1String("CFLAGS")) {
        node->loadCFlags(child);
    } else if (tag == QLatin1String("LDFLAGS")) {
        node->loadLdFlags(child);
    } else if (tag == QLatin1String("properties")) {
        node->loadProperties(child, pending, metaAttributes);
    } else if (pending.removeOne(tag)) {
        node->addProperty(tag, metaAttributes.value(tag)->createPropertyFromElement(node, child));
    } else if (metamodel->entityTypes.contains(tag) || tag == QLatin1String("component")) {
        readEntity(node, child);
    } else if (tag == QLatin1String("deviceDriver")) {
        auto *device = new PXDevice(node);
        if (!device->load(child)) {
            delete device;
            return false;
        }
        node->addDevice(device);
    } else {
        PXLog::critical(QStringLiteral("Unknown tag \"%1\" below <node>  ").arg(tag));
        return false;
    }
    return true;
}

void PXPlatform::readEntity(PXNode *node, const QDomElement &child) const
{
    PXSystem *system = node->system();
    PXEntity *entity = nullptr;
    if (child.tagName() == QLatin1String("component")) {
        const QString componentType = child.attribute(QStringLiteral("componentType"));
        if (!metamodel->metaEntities.contains(componentType)) {
            PXLog::critical(QStringLiteral("Unknown tag \"%1\" below <node>  ").arg(componentType));
            return;
        }
        entity = new PXComponent(system);
    } else {
        entity = new PXEntity(system);
    }
    entity->load(child);
    entity->setValue(QStringLiteral("node"), node->fullName());
    system->addEntity(entity);
}

void PXPlatform::saveSystemXml(PXNode *node, QDomElement &element) const
{
    element.setAttribute(QStringLiteral("name"), node->value(QStringLiteral("name")));
    element.setAttribute(QStringLiteral("type"), name);
    if (!csp.isEmpty())
        element.setAttribute(QStringLiteral("csp"), csp);
    if (!metaModelId.isEmpty())
        element.setAttribute(QStringLiteral("metaModelId"), metaModelId);
    if (node->nodeGroup())
        element.setAttribute(QStringLiteral("index"), node->index());
    QDomDocument document = element.ownerDocument();
    for (const QString &attributeName : platformAttributeNames) {
        const QString text = node->value(attributeName);
        if (attributeName == QLatin1String("name") || text.isEmpty())
            continue;
        QDomElement child = document.createElement(attributeName);
        child.setAttribute(QStringLiteral("value"), text);
        element.appendChild(child);
    }
    node->saveProperties(element, groupedAttributeNames);
    saveBuildSettings(node, element);
    saveEntitiesAndDevices(node, element);
}

void PXPlatform::saveBuildSettings(PXNode *node, QDomElement &element) const
{
    QDomDocument document = element.ownerDocument();
    auto append = [&](const char *tag, const char *attribute, const QStringList &values) {
        for (const QString &value : values) {
            QDomElement child = document.createElement(QString::fromLatin1(tag));
            child.setAttribute(QString::fromLatin1(attribute), value);
            element.appendChild(child);
        }
    };
    append("sourceFile", "value", node->files());
    node->saveCFlags(element);
    node->saveLdFlags(element);
    append("lib", "name", node->libs());
    append("qelLib", "name", node->qelLibs());
    append("includePath", "path", node->includePaths());
    append("libraryPath", "path", node->libraryPaths());
}

void PXPlatform::saveEntitiesAndDevices(PXNode *node, QDomElement &element) const
{
    QDomDocument document = element.ownerDocument();
    const QString fullName = node->fullName();
    for (PXEntity *entity : node->system()->entitiesOn(fullName)) {
        if (dynamic_cast<PXComponent *>(entity)) {
            QDomElement component = document.createElement(QStringLiteral("component"));
            component.setAttribute(QStringLiteral("componentType"), entity->type());
            entity->save(component);
            element.appendChild(component);
        } else {
            entity->save(element);
        }
    }
    QStringList deviceNames;
    for (const PXDevice *device : node->devices()) {
        element.appendChild(device->copyStructure(document));
        deviceNames << device->value(QStringLiteral("name"));
    }
    // A link port that names no device of its node is kept directly below the node,
    // where the reader takes it back, rather than lost.
    for (const PXLinkPort *linkPort : node->linkPorts()) {
        if (!deviceNames.contains(linkPort->value(QStringLiteral("deviceDriver"))))
            element.appendChild(linkPort->copyStructure(document));
    }
}
