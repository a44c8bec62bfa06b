/*
 * Reads a net link from XML into string properties, checks it against the nodes of the application
 * and tells which names it concerns. load must run first, because isValid and touchedNames work on
 * the properties it stores. isValid also changes shared state: it marks both link ports as
 * connected, and that mark is what makes a later link on the same port fail.
 */
#include "model/Trunk.h"

#include "model/ApplicationParser.h"
#include "model/CGLinkPort.h"
#include "model/DomUtils.h"
#include "model/Flavour.h"
#include "model/Node.h"
#include "model/TarnixProject.h"
#include "cgcore/ShownText.h"

#include <iostream>

namespace {

// Replaces each colon with the separator and resumes the search behind the inserted text. For
// "g:n" the colon at 1 gives "g_ngs_n" and the search goes on at 6; a name without a colon comes
// back unchanged.
std::string memberName(std::string name)
{
    const std::string separator = "_ngs_";
    for (std::string::size_type at = name.find(':'); at != std::string::npos;
         at = name.find(':', at + separator.size()))
        name.replace(at, 1, separator);
    return name;
}

const char* const incorrectNetLink = "Error: Incorrect netLink: ";

// The link port that one end of the link names; null, with the message, when its node
// or the port does not exist.
CGLinkPort* endPort(const ApplicationParser* application, const char* end,
                    const std::string& nodeName, const std::string& portName)
{
    const Node* node = application->getNodeByName(nodeName);
    if (!node) {
        std::cout << incorrectNetLink << end << " node " << shown(nodeName) << " is not exist\n";
        return nullptr;
    }
    CGLinkPort* port = node->getLinkPortByName(portName);
    if (!port)
        std::cout << incorrectNetLink << "linkPort " << shown(portName) << " on node "
                  << shown(nodeName) << " is not exist\n";
    return port;
}

} // namespace

Trunk::Trunk(TarnixProject* project)
    : CGObject(project, nullptr)
{
}

bool Trunk::load(const xercesc::DOMElement* element)
{
    const bool groups = getProject()->flavour().nodeGroups;
    const std::string source = dom::attribute(element, "source");
    const std::string target = dom::attribute(element, "target");
    // Ends are stored in the converted form, the one that isValid passes to getNodeByName and
    // touchedNames splits. Without node groups a colon stays in the name as it is.
    addStringProperty("source", groups ? memberName(source) : source);
    addStringProperty("target", groups ? memberName(target) : target);
    addStringProperty("sourcePort", dom::attribute(element, "sourcePort"));
    addStringProperty("targetPort", dom::attribute(element, "targetPort"));
    addStringProperty("kind", dom::attribute(element, "kind"));
    return true;
}

// Succeeds at most once while the ports stay marked: a second call on the same trunk finds its own
// ports connected and reports them as taken.
bool Trunk::isValid()
{
    const ApplicationParser* application = getProject()->getApplication();
    const std::string source = getProperty("source");
    const std::string target = getProperty("target");
    const std::string sourcePortName = getProperty("sourcePort");
    const std::string targetPortName = getProperty("targetPort");

    CGLinkPort* sourcePort = endPort(application, "source", source, sourcePortName);
    if (!sourcePort)
        return false;
    CGLinkPort* targetPort = endPort(application, "target", target, targetPortName);
    if (!targetPort)
        return false;
    if (target == source) {
        std::cout << incorrectNetLink << "source node and target node  are the same (node "
                  << shown(source) << ")\n";
        return false;
    }
    // One busy port is enough to refuse the link. When both are busy, the message names the source
    // port.
    if (sourcePort->isConnected() || targetPort->isConnected()) {
        std::cout << incorrectNetLink << "source " << shown(source) << ":" << shown(sourcePortName)
                  << "; target " << shown(target) << ":" << shown(targetPortName) << ". LinkPort "
                  << shown(sourcePort->isConnected() ? sourcePortName : targetPortName)
                  << " is already connected to other linkPort\n";
        return false;
    }
    // Both ports are claimed only after every check has passed, so a refused link leaves them as
    // they were for a later one.
    sourcePort->setConnection(true);
    targetPort->setConnection(true);
    return true;
}

bool Trunk::touches(const std::string& name) const
{
    // Compares whole names, so a link to "node10" does not touch "node1".
    return touchedNames().count(name) > 0;
}

std::set<std::string> Trunk::touchedNames() const
{
    static const std::string separator = "_ngs_";
    std::set<std::string> names;
    for (const std::string& end : {getProperty("source"), getProperty("target")}) {
        names.insert(end);
        if (!getProject()->flavour().nodeGroups)
            continue;
        // Every prefix that ends before a separator counts as a group. The end "a_ngs_b_ngs_c" has
        // separators at 1 and 7, which adds "a" and "a_ngs_b" to the full name.
        for (auto at = end.find(separator); at != std::string::npos;
             at = end.find(separator, at + 1))
            names.insert(end.substr(0, at));
    }
    return names;
}
