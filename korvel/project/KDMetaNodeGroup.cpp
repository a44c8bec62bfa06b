/*
 * Reads a node-group type from its definition file and makes, loads and saves groups of that type.
 * loadMetamodel sends the children of the root to readChild, which fills the template nodes, the
 * link records and the attributes. instantiate copies these into a new group, while loadSystemXml
 * fills a group from its element in a system description. Template nodes need the metamodel's
 * system, so it must be set before the definition is read.
 */
#include "project/KDMetaNodeGroup.h"

#include "project/KDNodeGroup.h"
#include "project/PXDomFile.h"
#include "project/PXLink.h"
#include "project/PXLog.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

KDMetaNodeGroup::KDMetaNodeGroup(PXSystemMetamodel *metamodel)
    : PXPlatform(metamodel)
{
}

KDMetaNodeGroup::~KDMetaNodeGroup()
{
    // The type owns both sets; the containers hold plain pointers and would not delete them.
    qDeleteAll(templateNodes);
    qDeleteAll(metaNetLinks);
}

bool KDMetaNodeGroup::loadMetamodel(const QString &path)
{
    QDomDocument document;
    const QString version = QStringLiteral("2.0");
    if (!readDefinitionRoot(path, QStringLiteral("metaNodeGroup"), version, {version}, document))
        return false;
    const QDomElement root = document.documentElement();
    readIdentity(root);
    type = root.attribute(QStringLiteral("type"));
    for (const QDomElement &child : PXDomFile::childElements(root)) {
        if (!readChild(child))
            return false;
    }
    // Checked after the children, since they supply the attributes. saveSystemXml and the group's
    // tooltip read this attribute as the name of the group.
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
        readTemplate(child);
        return true;
    }
    if (tag == QLatin1String("nodes"))
        return loadNodes(child);
    if (tag == QLatin1String("netLinks"))
        return loadNetLinks(child);
    if (tag == QLatin1String("attributes"))
        return loadAttributes(child);
    if (tag == QLatin1String("attribute")) {
        readDirectAttribute(child);
        metaAttributes.applyUniqueRule(child);
        return true;
    }
    PXLog::warning(QStringLiteral("NodeGroup %1 Unknown XML-Element %2").arg(metaModelId, tag));
    return false;
}

bool KDMetaNodeGroup::loadNodes(const QDomElement &element)
{
    // Null when the metamodel has no PXSystem; the tags are then still checked, but no template is
    // made and the result stays true.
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
        // A later node of the same name replaces the earlier one, deleted here because insert
        // would drop its pointer. For a new name, value gives null and delete does nothing.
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

// Properties come first, then nodes, then links, whose source and target refer to the nodes. The
// group's parent must be a PXSystem, as the cast does not check it.
void KDMetaNodeGroup::instantiate(KDNodeGroup *group) const
{
    createProperties(group);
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
        // Only a link that passes both tests enters the group and the system; another gives up its
        // ports while it still exists.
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
    return loadOwnerXml(group, element, [&](const QDomElement &child, QStringList &pending) {
        return readGroupChild(group, child, pending);
    });
}

bool KDMetaNodeGroup::readGroupChild(KDNodeGroup *group, const QDomElement &child, QStringList &pending) const
{
    const QString tag = child.tagName();
    // The results of loadNodes and loadNetLinks are not passed on: the group notes a member that
    // cannot be read, and the others still load. An unknown tag does give false.
    if (tag == QLatin1String("nodes"))
        group->loadNodes(child);
    else if (tag == QLatin1String("netLinks"))
        group->loadNetLinks(child);
    else if (!readSharedChild(group, child, pending)) {
        PXLog::critical(QStringLiteral("Unknown tag \"%1\" below <nodeGroup>  ").arg(tag));
        return false;
    }
    return true;
}

// Type and id come from this type, and KDNodeGroup::load refuses an element that lacks either.
// Nodes are written before links, so a reader in document order meets them first.
void KDMetaNodeGroup::saveSystemXml(KDNodeGroup *group, QDomElement &element) const
{
    element.setAttribute(QStringLiteral("name"), group->value(QStringLiteral("name")));
    element.setAttribute(QStringLiteral("type"), type);
    element.setAttribute(QStringLiteral("metaModelId"), metaModelId);
    if (!csp.isEmpty())
        element.setAttribute(QStringLiteral("csp"), csp);
    saveOwnerXml(group, element);
    group->saveNodes(element);
    group->saveNetLinks(element);
}
