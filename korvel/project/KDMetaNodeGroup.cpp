#include "KDMetaNodeGroup.h"

#include "KDNodeGroup.h"
#include "PXDomFile.h"
#include "PXLink.h"
#include "PXLog.h"
#include "PXMetaAttribute.h"
#include "PXNode.h"
#include "PXSystem.h"
#include "PXSystemMetamodel.h"

KDMetaNodeGroup::KDMetaNodeGroup(PXSystemMetamodel *metamodel)
    : PXPlatform(metamodel)
{
}

KDMetaNodeGroup::~KDMetaNodeGroup()
{
    qDeleteAll(templateNodes);
    qDeleteAll(metaNetLinks);
}

bool KDMetaNodeGroup::loadMetamodel(const QString &path)
{
    QDomDocument document;
    if (!PXDomFile::parseOrReport(path, document))
        return false;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("metaNodeGroup")) {
        PXLog::critical(QStringLiteral("The file is not an metamodel file."));
        return false;
    }
    if (root.attribute(QStringLiteral("version"), QStringLiteral("2.0")) != QLatin1String("2.0")) {
        PXLog::critical(QStringLiteral("platform file is for different version of Korvel."));
        return false;
    }
    name = root.attribute(QStringLiteral("name"));
    csp = root.attribute(QStringLiteral("csp"));
    type = root.attribute(QStringLiteral("type"));
    metaModelId = root.attribute(QStringLiteral("metaModelId"));
    svgPath = root.attribute(QStringLiteral("svgPath"), QStringLiteral("Default.svg"));
    iconPath = root.attribute(QStringLiteral("iconPath"));
    help = root.attribute(QStringLiteral("help"));
    for (const QDomElement &child : PXDomFile::childElements(root)) {
        if (!readChild(child))
            return false;
    }
    if (!metaAttributes.contains(QStringLiteral("name"))) {
        PXLog::warning(QStringLiteral("NodeGroup %1 doesn`t contain Name attribute").arg(metaModelId));
        return false;
    }
    return true;
}

bool KDMetaNodeGroup::readChild(const QDomElement &child)
{
    const QString tag = child.tagName();
    if (tag == QLatin1String("template")) {
        templateText = child.text();
        templateExtension = child.attribute(QStringLiteral("extension"), QStringLiteral("c"));
        return true;
    }
    if (tag == QLatin1String("nodes"))
        return loadNodes(child);
    if (tag == QLatin1String("netLinks"))
        return loadNetLinks(child);
    if (tag == QLatin1String("attributes"))
        return loadAttributes(child);
    if (tag == QLatin1String("attribute")) {
        loadAttribute(child);
        metaAttributes.applyUniqueRule(child);
        platformAttributeNames.append(child.attribute(QStringLiteral("name")));
        return true;
    }
    PXLog::warning(QStringLiteral("NodeGroup %1 Unknown XML-Element %2").arg(metaModelId, tag));
    return false;
}

bool KDMetaNodeGroup::loadNodes(const QDomElement &element)
{
    auto *system = dynamic_cast<PXSystem *>(metamodel->system);
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("node")) {
            PXLog::warning(QStringLiteral("Unknown Nodes-Element %1").arg(child.tagName()));
            return false;
        }
        // Template nodes are read like the nodes of a system; without one they cannot be.
        if (!system)
            continue;
        auto *node = new PXNode(system);
        node->markAsTemplate();
        if (!node->load(child)) {
            delete node;
            continue;
        }
        delete templateNodes.value(node->name());
        templateNodes.insert(node->name(), node);
    }
    return true;
}

bool KDMetaNodeGroup::loadNetLinks(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("metaNetLink")) {
            PXLog::warning(QStringLiteral("Unknown Netlinks-Element %1").arg(child.tagName()));
            return false;
        }
        auto *record = new KDMetaNetLink;
        record->load(child);
        metaNetLinks.append(record);
    }
    return true;
}

void KDMetaNodeGroup::instantiate(KDNodeGroup *group) const
{
    for (const QString &attributeName : metaAttributes.order())
        group->addProperty(attributeName, metaAttributes.value(attributeName)->createProperty(group, QString()));
    group->setPropertyOrder(metaAttributes.order());
    for (PXNode *templateNode : templateNodes) {
        if (PXNode *member = templateNode->clone(group))
            group->addNode(member);
    }
    auto *system = static_cast<PXSystem *>(group->parent());
    for (const KDMetaNetLink *record : metaNetLinks) {
        // The record in the form a link of the group's element has.
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("netLink"));
        element.setAttribute(QStringLiteral("source"), record->source);
        element.setAttribute(QStringLiteral("sourcePort"), record->sourcePort);
        element.setAttribute(QStringLiteral("target"), record->target);
        element.setAttribute(QStringLiteral("targetPort"), record->targetPort);
        element.setAttribute(QStringLiteral("kind"), record->kind);
        auto *link = new PXLink(system, group);
        if (link->load(element) && link->isValid()) {
            group->addLink(link);
        } else {
            link->releasePorts();
            delete link;
        }
    }
}

bool KDMetaNodeGroup::loadSystemXml(KDNodeGroup *group, const QDomElement &element) const
{
    const QString nameKey = QStringLiteral("name");
    QStringList pending = metaAttributes.order();
    pending.removeDuplicates();
    pending.removeAll(nameKey);
    const QString groupName = element.hasAttribute(nameKey) ? element.attribute(nameKey) : QString();
    group->addProperty(nameKey, metaAttributes.value(nameKey)->createProperty(group, groupName));
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (!readGroupChild(group, child, pending))
            return false;
    }
    for (const QString &attributeName : qAsConst(pending))
        group->addProperty(attributeName, metaAttributes.value(attributeName)->createProperty(group, QString()));
    group->setPropertyOrder(metaAttributes.order());
    return true;
}

bool KDMetaNodeGroup::readGroupChild(KDNodeGroup *group, const QDomElement &child, QStringList &pending) const
{
    const QString tag = child.tagName();
    if (tag == QLatin1String("sourceFile"))
        group->addFile(child.attribute(QStringLiteral("value")));
    else if (tag == QLatin1String("lib"))
        group->addLib(child.attribute(QStringLiteral("name")));
    else if (tag == QLatin1String("qelLib"))
        group->addQelLib(child.attribute(QStringLiteral("name")));
    else if (tag == QLatin1String("libraryPath"))
        group->addLibraryPath(child.attribute(QStringLiteral("path")));
    else if (tag == QLatin1String("includePath"))
        group->addIncludePath(child.attribute(QStringLiteral("path")));
    else if (tag == QLatin1String("CFLAGS"))
        group->loadCFlags(child);
    else if (tag == QLatin1String("LDFLAGS"))
        group->loadLdFlags(child);
    else if (tag == QLatin1String("properties"))
        group->loadProperties(child, pending, metaAttributes);
    else if (tag == QLatin1String("nodes"))
        group->loadNodes(child);
    else if (tag == QLatin1String("netLinks"))
        group->loadNetLinks(child);
    else if (pending.removeOne(tag))
        group->addProperty(tag, metaAttributes.value(tag)->createPropertyFromElement(group, child));
    else {
        PXLog::critical(QStringLiteral("Unknown tag \"%1\" below <nodeGroup>  ").arg(tag));
        return false;
    }
    return true;
}

void KDMetaNodeGroup::saveSystemXml(KDNodeGroup *group, QDomElement &element) const
{
    element.setAttribute(QStringLiteral("name"), group->value(QStringLiteral("name")));
    element.setAttribute(QStringLiteral("type"), type);
    element.setAttribute(QStringLiteral("metaModelId"), metaModelId);
    if (!csp.isEmpty())
        element.setAttribute(QStringLiteral("csp"), csp);
    QDomDocument document = element.ownerDocument();
    auto append = [&](const QString &tag, const char *attribute, const QString &value) {
        QDomElement child = document.createElement(tag);
        child.setAttribute(QString::fromLatin1(attribute), value);
        element.appendChild(child);
    };
    for (const QString &attributeName : platformAttributeNames) {
        const QString text = group->value(attributeName);
        if (attributeName != QLatin1String("name") && !text.isEmpty())
            append(attributeName, "value", text);
    }
    group->saveProperties(element, groupedAttributeNames);
    for (const QString &file : group->files())
        append(QStringLiteral("sourceFile"), "value", file);
    group->saveCFlags(element);
    group->saveLdFlags(element);
    for (const QString &lib : group->libs())
        append(QStringLiteral("lib"), "name", lib);
    for (const QString &lib : group->qelLibs())
        append(QStringLiteral("qelLib"), "name", lib);
    for (const QString &path : group->includePaths())
        append(QStringLiteral("includePath"), "path", path);
    for (const QString &path : group->libraryPaths())
        append(QStringLiteral("libraryPath"), "path", path);
    group->saveNodes(element);
    group->saveNetLinks(element);
}
