/*
 * Holds the member nodes and internal links of one node group and ties them to the owning system.
 * A group is filled in one of two ways: load reads it from an element, setMetaModelId makes it
 * from the templates of its type; both find the type in the system's metamodel and add members
 * through addNode and addLink. Members that an undo took out stay in the group, so saving goes
 * through nodesInSystem and linksInSystem, which leave them out. Loading, saving and adding need a
 * PXSystem as parent.
 */
#include "project/KDNodeGroup.h"

#include "project/KDMetaNodeGroup.h"
#include "project/scenes/KDNodeGroupMenu.h"
#include "project/PXDomFile.h"
#include "project/PXFileNameLimit.h"
#include "project/PXLink.h"
#include "project/PXLog.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

#include <algorithm>
#include <iterator>

KDNodeGroup::KDNodeGroup(QObject *parent)
    : KDAbstractNode(parent)
    , m_menu(new KDNodeGroupMenu(this))
{
}

QMenu *KDNodeGroup::menu() const
{
    return m_menu->menu();
}

QString KDNodeGroup::toolTip()
{
    // The name is escaped because the text is rich text, where an angle bracket would start a tag.
    return QStringLiteral("<b>%1</b> %2 node").arg(value(QStringLiteral("name")).toHtmlEscaped(), m_type);
}

QSet<QString> *KDNodeGroup::uniqueValues(const QString &attribute)
{
    return system() ? system()->uniqueValues(attribute) : nullptr;
}

QString KDNodeGroup::nameRefusal(const QString &name) const
{
    return PXFileNameLimit::refusal(QStringLiteral("node group"), name, PXFileNameLimit::nodeGroupFileNames(this));
}

bool KDNodeGroup::load(const QDomElement &element)
{
    m_type = element.attribute(QStringLiteral("type"));
    if (m_type.isEmpty()) {
        PXLog::critical(QStringLiteral("node doesn`t have type attribute"));
        return false;
    }
    m_metaModelId = element.attribute(QStringLiteral("metaModelId"));
    if (m_metaModelId.isEmpty()) {
        PXLog::critical(QStringLiteral("No NodeGroup-Metamodel referrred type %1").arg(m_metaModelId));
        return false;
    }
    KDMetaNodeGroup *meta = system()->metamodel()->metaNodeGroups.value(m_metaModelId);
    if (!meta) {
        reportUnknownType(QStringLiteral("Unknown NodeGroup-Metamodel referrred type %1").arg(m_metaModelId));
        return false;
    }
    return meta->loadSystemXml(this, element);
}

void KDNodeGroup::save(QDomElement &element)
{
    if (KDMetaNodeGroup *meta = system()->metamodel()->metaNodeGroups.value(m_metaModelId))
        meta->saveSystemXml(this, element);
}

void KDNodeGroup::setMetaModelId(const QString &metaModelId)
{
    // The id is kept even when the metamodel has no such type; nothing is then added. load sets
    // the id itself, as its members come from the element and not from the templates.
    m_metaModelId = metaModelId;
    if (KDMetaNodeGroup *meta = system()->metamodel()->metaNodeGroups.value(metaModelId))
        meta->instantiate(this);
}

void KDNodeGroup::addNode(PXNode *node)
{
    // The key is the node's name at this moment. The group is set before the system gets the node,
    // so code that the system calls can already ask the node for its group.
    m_nodes.insert(node->name(), node);
    node->setNodeGroup(this);
    system()->addNode(node);
}

void KDNodeGroup::addLink(PXLink *link)
{
    m_links.append(link);
    system()->addLink(link);
}

bool KDNodeGroup::loadNode(const QDomElement &element)
{
    auto *node = new PXNode(system());
    // Set before load so that the node knows its group while reading. addNode waits until load has
    // succeeded, because it uses the name as key.
    node->setNodeGroup(this);
    if (!node->load(element)) {
        delete node;
        return false;
    }
    addNode(node);
    return true;
}

bool KDNodeGroup::loadNodes(const QDomElement &element)
{
    // A member that cannot be read is left out; the others are still read, so
    // that saving the group does not lose them too.
    bool allRead = true;
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        // Loading happens inside this test; other tags are passed over without a message.
        if (child.tagName() != QLatin1String("node") || loadNode(child))
            continue;
        const QString member = child.attribute(QStringLiteral("name"));
        const QString group = value(QStringLiteral("name"));
        PXLog::critical(QStringLiteral("The node %1 of the node group %2 could not be read and is left out.")
                            .arg(member, group));
        system()->noteLeftOut(QStringLiteral("the node %1 of the node group %2, which could not be read").arg(member, group));
        allRead = false;
    }
    return allRead;
}

// Names are compared as text, so n10 comes before n2. The nodes' present names count, not the keys
// they were added under.
QList<PXNode *> KDNodeGroup::nodesInSystem() const
{
    QList<PXNode *> members;
    for (PXNode *node : m_nodes) {
        if (system()->hasNode(node))
            members.append(node);
    }
    // By name: the hash's order changes from run to run.
    std::sort(members.begin(), members.end(), [](const PXNode *a, const PXNode *b) { return a->name() < b->name(); });
    return members;
}

QList<PXLink *> KDNodeGroup::linksInSystem() const
{
    QList<PXLink *> links;
    // copy_if keeps the order of m_links, so the saved element lists the links in the order they
    // were added.
    std::copy_if(m_links.cbegin(), m_links.cend(), std::back_inserter(links),
                 [this](const PXLink *link) { return system()->hasLink(link); });
    return links;
}

void KDNodeGroup::saveNodes(QDomElement &element) const
{
    QDomDocument document = element.ownerDocument();
    QDomElement nodes = document.createElement(QStringLiteral("nodes"));
    element.appendChild(nodes);
    for (PXNode *member : nodesInSystem()) {
        QDomElement node = document.createElement(QStringLiteral("node"));
        member->save(node);
        nodes.appendChild(node);
    }
}

bool KDNodeGroup::loadNetLinks(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("netLink"))
            continue;
        auto *link = new PXLink(system(), this);
        if (link->load(child)) {
            addLink(link);
            continue;
        }
        // The description comes from the link, so it must be taken before the delete. The link is
        // left out, but the result stays true.
        system()->noteLeftOut(link->unreadDescription(child));
        delete link;
    }
    return true;
}

void KDNodeGroup::saveNetLinks(QDomElement &element) const
{
    QDomDocument document = element.ownerDocument();
    QDomElement links = document.createElement(QStringLiteral("netLinks"));
    element.appendChild(links);
    for (const PXLink *link : linksInSystem()) {
        QDomElement child = document.createElement(QStringLiteral("netLink"));
        link->save(child);
        links.appendChild(child);
    }
}

// A missing attribute gives an empty string and still true; whether the record makes a usable link
// shows when KDMetaNodeGroup::instantiate loads a PXLink from it.
bool KDMetaNetLink::load(const QDomElement &element)
{
    source = element.attribute(QStringLiteral("source"));
    sourcePort = element.attribute(QStringLiteral("sourcePort"));
    target = element.attribute(QStringLiteral("target"));
    targetPort = element.attribute(QStringLiteral("targetPort"));
    kind = element.attribute(QStringLiteral("kind"));
    return true;
}
