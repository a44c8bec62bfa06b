/*
 * Turns a group element of the system description into nodes and links that are registered with
 * the loader. Loading first stores the group's own attributes as properties, then walks the
 * children once and hands each to one of three callbacks: for a member, a link or anything else.
 * Counting uses the same walk with callbacks that load nothing, so both agree on what a member is.
 * The attributes have to come first, because a link builds the names of its ends from the group's
 * name.
 */
#include "model/NodeGroup.h"

#include "model/ApplicationParser.h"
#include "model/BuildSettings.h"
#include "model/DomUtils.h"
#include "cgcore/FatalError.h"
#include "model/Flavour.h"
#include "model/NameRules.h"
#include "model/Node.h"
#include "model/TarnixProject.h"
#include "model/Trunk.h"
#include "cgcore/ShownText.h"

NodeGroup::NodeGroup(TarnixProject* project)
    : CGObject(project, nullptr)
{
}

bool NodeGroup::walk(const xercesc::DOMElement* element, const Visitor& visitor)
{
    for (const xercesc::DOMElement* child : dom::childElements(element)) {
        const std::string tag = dom::tagName(child);
        if (tag == "nodes" || tag == "netLinks") {
            const bool nodes = tag == "nodes";
            for (const xercesc::DOMElement* item : dom::childElements(child)) {
                // The tag is checked before the callback runs, but items already visited are not
                // undone: node, node, netLink inside `nodes` loads two members and then returns
                // false.
                if (dom::tagName(item) != (nodes ? "node" : "netLink"))
                    return false;
                (nodes ? visitor.member : visitor.link)(item);
            }
        } else {
            visitor.other(child);
        }
    }
    return true;
}

int NodeGroup::countMembers(const xercesc::DOMElement* element)
{
    int count = 0;
    auto ignore = [](const xercesc::DOMElement*) {};
    // The result of the walk is dropped on purpose of the count alone: a misplaced element ends it
    // where load would stop, so node, node, netLink, node counts 2.
    walk(element, {[&count](const xercesc::DOMElement*) { ++count; }, ignore, ignore});
    return count;
}

bool NodeGroup::load(const xercesc::DOMElement* element)
{
    loadAttributes(element);
    return walk(element, {[this](const xercesc::DOMElement* e) { loadMember(e); },
                          [this](const xercesc::DOMElement* e) { loadLink(e); },
                          [this](const xercesc::DOMElement* e) { loadOther(e); }});
}

void NodeGroup::loadAttributes(const xercesc::DOMElement* element)
{
    const std::string name = dom::attribute(element, "name");
    addStringProperty("name", name);
    names::requireIdentifier(name, "NodeGroup");
    m_place = getProject()->getApplication()->placeOf(element);
    // m_place must be set by now, since this check is given it.
    names::requireFileNameRoom(name, names::nodeGroupName, m_place);
    const std::string type = dom::attribute(element, "type");
    names::requireSafeWord(type, "type of the NodeGroup " + name);
    addStringProperty("platform", type);
    if (dom::hasAttribute(element, "csp")) {
        const std::string csp = dom::attribute(element, "csp");
        names::requireSafeWord(csp, "csp of the NodeGroup " + name);
        addStringProperty("csp", csp);
    }
    addStringProperty("projectDir", getProject()->projectDir());
    addStringProperty("hostPlatform", getProject()->flavour().platformWord);
    addStringProperty("tasksNumber", "0");
    addStringProperty("hubsNumber", "0");
}

void NodeGroup::loadMember(const xercesc::DOMElement* element)
{
    auto node = std::make_unique<Node>(getProject(), this);
    node->load(element);
    // Tested before the node is registered, so a virtual one never reaches m_nodes or the loader.
    if (node->isVirtual())
        throw FatalError(FatalError::StandardError,
                         getProject()->getApplication()->getFileName() + ":0: error: The Node "
                             + shown(node->getProperty("name"))
                             + " which is part of a NodeGroup is virtual (type svm); a NodeGroup "
                               "cannot hold virtual nodes\n");
    // The plain pointer has to be taken before the move below, which leaves `node` empty.
    m_nodes.push_back(node.get());
    getProject()->getApplication()->addNode(std::move(node));
}

void NodeGroup::loadLink(const xercesc::DOMElement* element)
{
    auto trunk = std::make_unique<Trunk>(getProject());
    trunk->load(element);
    // Link ends are written relative to the group; in a group "g" the source "a" becomes
    // "g_ngs_a", the form in which members are registered.
    const std::string prefix = getProperty("name") + "_ngs_";
    trunk->addStringProperty("source", prefix + trunk->getProperty("source"));
    trunk->addStringProperty("target", prefix + trunk->getProperty("target"));
    getProject()->getApplication()->addNetLink(std::move(trunk));
}

void NodeGroup::loadOther(const xercesc::DOMElement* element)
{
    ApplicationParser* application = getProject()->getApplication();
    const std::string tag = dom::tagName(element);
    // Shared build settings are tried first; only an element that is not taken there is tested as
    // a library, and what remains is kept as a copy in m_content.
    if (buildSettings::read(*this, element, getProject()->flavour()))
        return;
    if (tag == "qelGlobalLib")
        application->addQelLib(dom::attribute(element, "name"));
    else if (tag == "globalLib")
        application->addLib(dom::attribute(element, "name"));
    else
        m_content.push_back(dom::deepCopy(element));
}
