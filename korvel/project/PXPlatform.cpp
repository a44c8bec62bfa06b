/*
 * Reads a platform definition into tables of meta attributes and device types, then uses those
 * tables to turn node elements of the system description into nodes and back. loadMetamodel checks
 * the root and passes its children to readChild one by one; a child refused there ends the load.
 * For a node, loadOwnerXml carries a list of attribute names still without a value through the
 * child readers and gives the remainder their defaults. Entities found below a node are collected
 * on the way and join the system once the whole node has been read. Saving writes the tags on
 * which the same readers dispatch.
 */
#include "project/PXPlatform.h"

#include "project/PXDomFile.h"
#include "project/PXLog.h"
#include "project/PXMetaAttribute.h"
#include "project/PXMetaDevice.h"
#include "project/PXMetaLinkPort.h"
#include "project/PXDevice.h"
#include "project/PXEntity.h"
#include "project/PXLinkPort.h"
#include "project/PXMetaEntity.h"
#include "project/PXMetaComponent.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

PXPlatform::PXPlatform(PXSystemMetamodel *metamodel)
    : metamodel(metamodel)
{
}

PXPlatform::~PXPlatform()
{
    // Both hashes own their meta objects, so code that replaces an entry has to delete the earlier
    // object itself.
    qDeleteAll(metaDevices);
    qDeleteAll(metaLinkPorts);
}

bool PXPlatform::loadMetamodel(const QString &path)
{
    QDomDocument document;
    // A root without a version counts as 1.3, which is not among the accepted versions, so a
    // definition has to state 1.4 or 1.6.0 to be read.
    const QStringList versions = {QStringLiteral("1.4"), QStringLiteral("1.6.0")};
    if (!readDefinitionRoot(path, QStringLiteral("platform"), QStringLiteral("1.3"), versions, document))
        return false;
    return readRoot(document.documentElement());
}

bool PXPlatform::readDefinitionRoot(const QString &path, const QString &rootTag, const QString &defaultVersion,
                                    const QStringList &versions, QDomDocument &document)
{
    if (!PXDomFile::parseOrReport(path, document))
        return false;
    const QDomElement root = document.documentElement();
    if (root.tagName() != rootTag) {
        PXLog::critical(QStringLiteral("The file is not an metamodel file."));
        return false;
    }
    if (!versions.contains(root.attribute(QStringLiteral("version"), defaultVersion))) {
        PXLog::critical(QStringLiteral("platform file is for different version of Korvel."));
        return false;
    }
    return true;
}

void PXPlatform::readIdentity(const QDomElement &root)
{
    name = root.attribute(QStringLiteral("name"));
    csp = root.attribute(QStringLiteral("csp"));
    metaModelId = root.attribute(QStringLiteral("metaModelId"));
    svgPath = root.attribute(QStringLiteral("svgPath"), QStringLiteral("Default.svg"));
    iconPath = root.attribute(QStringLiteral("iconPath"));
    help = root.attribute(QStringLiteral("help"));
}

bool PXPlatform::readRoot(const QDomElement &root)
{
    readIdentity(root);
    // The metaModelId takes precedence as the type when there is one. Without it, a name A with
    // csp B gives A/B, and a name A without csp gives plain A.
    type = csp.isEmpty() ? name : name + QLatin1Char('/') + csp;
    if (!metaModelId.isEmpty())
        type = metaModelId;
    hidden = root.attribute(QStringLiteral("hidden")) == QLatin1String("true");

    for (const QDomElement &child : PXDomFile::childElements(root)) {
        if (!readChild(child))
            return false;
        metaAttributes.applyUniqueRule(child);
    }
    // loadOwnerXml fetches the meta attribute for the name and calls it without a test for null,
    // so a platform lacking one has to be refused here.
    if (!metaAttributes.contains(QStringLiteral("name"))) {
        PXLog::warning(QStringLiteral("Platform %1 doesn`t contain Name attribute").arg(type));
        return false;
    }
    return true;
}

bool PXPlatform::readChild(const QDomElement &child)
{
    const QString tag = child.tagName();
    if (tag == QLatin1String("attribute")) {
        readDirectAttribute(child);
    } else if (tag == QLatin1String("function")) {
        metaAttributes.store(child.attribute(QStringLiteral("name")), new PXEntryPointMetaAttribute(child));
    } else if (tag == QLatin1String("template")) {
        readTemplate(child);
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

void PXPlatform::readTemplate(const QDomElement &child)
{
    templateText = child.text();
    templateExtension = child.attribute(QStringLiteral("extension"), QStringLiteral("c"));
}

void PXPlatform::readDirectAttribute(const QDomElement &child)
{
    // An attribute of unknown type is reported by loadAttribute but does not stop the platform
    // from loading. Its name is still listed; saveOwnerXml then finds no property of that name,
    // reads an empty value and writes nothing.
    loadAttribute(child);
    platformAttributeNames.append(child.attribute(QStringLiteral("name")));
}

bool PXPlatform::readDeviceDriver(const QDomElement &element)
{
    const QString deviceName = element.attribute(QStringLiteral("name"));
    auto *device = new PXMetaDevice(this);
    // A second driver of the same name replaces the first, whose pointer is overwritten by the
    // next statement. The new device is filed before it is loaded, so the hash owns it and the
    // destructor frees it even when load fails.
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
        // The result is not tested, so an attribute of unknown type is skipped with a warning
        // while a child with a foreign tag ends the read. Names gathered here are saved together
        // through saveProperties, not as elements named after the attribute.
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

// --- node and node-group elements of the system description -------------------

void PXPlatform::createProperties(KDAbstractNode *owner) const
{
    addDefaultProperties(owner, metaAttributes.order());
}

void PXPlatform::addDefaultProperties(KDAbstractNode *owner, const QStringList &names) const
{
    for (const QString &attributeName : names)
        owner->addProperty(attributeName, metaAttributes.value(attributeName)->createProperty(owner, QString()));
    // Properties read from an element were added in the order of the file. Passing the complete
    // attribute order, not just the names filled in here, puts the display back in the order of
    // the metamodel.
    owner->setPropertyOrder(metaAttributes.order());
}

bool PXPlatform::loadSystemXml(PXNode *node, const QDomElement &element) const
{
    node->setIndex(element.attribute(QStringLiteral("index")));
    QList<PXEntity *> entities;
    // The callback gathers entities in a local list, because whether the node can be kept is known
    // only after its last child.
    const bool read = loadOwnerXml(node, element, [&](const QDomElement &child, QStringList &pending) {
        return readNodeChild(node, child, pending, entities);
    });
    // The entities on the node join the system only with a node that could be
    // read; those of a node left out go with it, so that nothing (diagram, name
    // references, function index, names in use) refers to either of them.
    for (PXEntity *entity : qAsConst(entities)) {
        if (read) {
            node->system()->addEntity(entity);
        } else {
            entity->releaseUniqueProperties();
            delete entity;
        }
    }
    return read;
}

bool PXPlatform::loadOwnerXml(KDAbstractNode *owner, const QDomElement &element, const ChildReader &readChild) const
{
    const QString nameKey = QStringLiteral("name");
    // Pending holds the attributes that have no value yet. The name is taken out because it comes
    // from an XML attribute and gets its property below. Duplicates have to go as well: reading a
    // value removes one occurrence, and a second one left behind would make addDefaultProperties
    // replace the value just read by the default.
    QStringList pending = metaAttributes.order();
    pending.removeAll(nameKey);
    pending.removeDuplicates();
    const QString ownerName = element.hasAttribute(nameKey) ? element.attribute(nameKey) : QString();
    owner->addProperty(nameKey, metaAttributes.value(nameKey)->createProperty(owner, ownerName));
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (!readChild(child, pending))
            return false;
    }
    // This has to follow the children, since addProperty deletes an earlier property of the same
    // name and a default must not displace a value that was read.
    addDefaultProperties(owner, pending);
    return true;
}

bool PXPlatform::readSharedChild(KDAbstractNode *owner, const QDomElement &child, QStringList &pending) const
{
    // The fixed tags are tested before the attribute names, so an attribute named lib, for
    // example, would not be reached through its own element. For the others, removeOne is both the
    // test and the bookkeeping: with priority and stack pending, a first priority element leaves
    // stack, and a second priority element is not recognised here and returns false to the caller.
    const QString tag = child.tagName();
    if (tag == QLatin1String("sourceFile"))
        owner->addFile(child.attribute(QStringLiteral("value")));
    else if (tag == QLatin1String("lib"))
        owner->addLib(child.attribute(QStringLiteral("name")));
    else if (tag == QLatin1String("qelLib"))
        owner->addQelLib(child.attribute(QStringLiteral("name")));
    else if (tag == QLatin1String("libraryPath"))
        owner->addLibraryPath(child.attribute(QStringLiteral("path")));
    else if (tag == QLatin1String("includePath"))
        owner->addIncludePath(child.attribute(QStringLiteral("path")));
    else if (tag == QLatin1String("CFLAGS"))
        owner->loadCFlags(child);
    else if (tag == QLatin1String("LDFLAGS"))
        owner->loadLdFlags(child);
    else if (tag == QLatin1String("properties"))
        owner->loadProperties(child, pending, metaAttributes);
    else if (pending.removeOne(tag))
        owner->addProperty(tag, metaAttributes.value(tag)->createPropertyFromElement(owner, child));
    else
        return false;
    return true;
}

bool PXPlatform::readNodeChild(PXNode *node, const QDomElement &child, QStringList &pending,
                               QList<PXEntity *> &entities) const
{
    const QString tag = child.tagName();
    if (tag == QLatin1String("linkPort")) {
        auto *linkPort = new PXLinkPort(node);
        // A link port that fails to load is deleted before it enters the node's list, and the
        // false ends the reading of the node. Devices below are treated the same way.
        if (!linkPort->load(child)) {
            delete linkPort;
            return false;
        }
        node->addLinkPort(linkPort);
    } else if (readSharedChild(node, child, pending)) {
        return true;
    } else if (metamodel->entityTypes.contains(tag) || tag == QLatin1String("component")) {
        // Entities have no say in whether the node can be read: a component of unknown type is
        // reported, noted with the system as left out and skipped, and the reading goes on with
        // the next child.
        readEntity(node, child, entities);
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

void PXPlatform::readEntity(PXNode *node, const QDomElement &child, QList<PXEntity *> &entities) const
{
    PXSystem *system = node->system();
    PXEntity *entity = nullptr;
    if (child.tagName() == QLatin1String("component")) {
        const QString componentType = child.attribute(QStringLiteral("componentType"));
        if (!metamodel->metaEntities.contains(componentType)) {
            PXLog::critical(QStringLiteral("Unknown tag \"%1\" below <node>  ").arg(componentType));
            system->noteLeftOut(QStringLiteral("the component %1 on the node %2, whose type %3 the installation does "
                                               "not define")
                                    .arg(child.attribute(QStringLiteral("name")), node->fullName(), componentType));
            return;
        }
        // Which class is created depends on the tag alone; saveEntitiesAndDevices relies on the
        // same distinction when it writes the component element.
        entity = new PXComponent(system);
    } else {
        entity = new PXEntity(system);
    }
    entity->load(child);
    // The node joins the system after its element is read: the entity refers to
    // it directly, so that its node value follows the node's renames.
    if (auto *reference = dynamic_cast<PXReferenceProperty *>(entity->property(QStringLiteral("node"))))
        reference->refer(node);
    entities.append(entity);
}

void PXPlatform::saveSystemXml(PXNode *node, QDomElement &element) const
{
    element.setAttribute(QStringLiteral("name"), node->value(QStringLiteral("name")));
    // The type attribute carries the platform's name, not the combined type member. Its other
    // ingredients, csp and metaModelId, are written separately and only when they are set. The
    // index is saved just for a node that belongs to a node group.
    element.setAttribute(QStringLiteral("type"), name);
    if (!csp.isEmpty())
        element.setAttribute(QStringLiteral("csp"), csp);
    if (!metaModelId.isEmpty())
        element.setAttribute(QStringLiteral("metaModelId"), metaModelId);
    if (node->nodeGroup())
        element.setAttribute(QStringLiteral("index"), node->index());
    saveOwnerXml(node, element);
    saveEntitiesAndDevices(node, element);
}

void PXPlatform::saveOwnerXml(const KDAbstractNode *owner, QDomElement &element) const
{
    // QDomDocument is a shared handle, so elements created through this copy belong to the
    // document of the element they are appended to.
    QDomDocument document = element.ownerDocument();
    auto append = [&](const QString &tag, const char *attribute, const QString &value) {
        QDomElement child = document.createElement(tag);
        child.setAttribute(QString::fromLatin1(attribute), value);
        element.appendChild(child);
    };
    // Attributes defined directly below the platform root become elements of their own, with the
    // text in value. Empty texts are left out, and so is the name, which the reader takes from the
    // XML attribute that saveSystemXml sets.
    for (const QString &attributeName : platformAttributeNames) {
        const QString text = owner->value(attributeName);
        if (attributeName != QLatin1String("name") && !text.isEmpty())
            append(attributeName, "value", text);
    }
    owner->saveProperties(element, groupedAttributeNames);
    auto appendAll = [&](const char *tag, const char *attribute, const QStringList &values) {
        for (const QString &value : values)
            append(QString::fromLatin1(tag), attribute, value);
    };
    // The tags and XML attribute names here have to match those in readSharedChild, where
    // sourceFile uses value, the libraries use name and the paths use path. The order of the
    // groups is free for the reader, which dispatches on the tag, but the order within a group is
    // the order in which the entries are added again.
    appendAll("sourceFile", "value", owner->files());
    owner->saveCFlags(element);
    owner->saveLdFlags(element);
    appendAll("lib", "name", owner->libs());
    appendAll("qelLib", "name", owner->qelLibs());
    appendAll("includePath", "path", owner->includePaths());
    appendAll("libraryPath", "path", owner->libraryPaths());
}

void PXPlatform::saveEntitiesAndDevices(PXNode *node, QDomElement &element) const
{
    QDomDocument document = element.ownerDocument();
    const QString fullName = node->fullName();
    for (PXEntity *entity : node->system()->entitiesOn(fullName)) {
        // A component needs a wrapping element whose componentType tells readEntity what to look
        // up. Other entities write themselves straight into the node element.
        if (dynamic_cast<PXComponent *>(entity)) {
            QDomElement component = document.createElement(QStringLiteral("component"));
            component.setAttribute(QStringLiteral("componentType"), entity->type());
            entity->save(component);
            element.appendChild(component);
        } else {
            entity->save(element);
        }
    }
    // The names are collected while the devices are written, so that the loop over the link ports
    // can tell which ports refer to a device of this node. Those that do are not written a second
    // time below the node.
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
