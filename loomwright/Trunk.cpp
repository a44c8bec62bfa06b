/*
 * Reads one netLink between two nodes and checks it against the loaded application. Loading stores
 * only names; isValid() resolves them to nodes and ports, so it has to wait until the nodes are
 * loaded. With node groups, the names of group members are joined by the separator _ngs_, from
 * which the touched names of the enclosing groups are recovered.
 */
#include "Trunk.h"

#include "ApplicationParser.h"
#include "CGLinkPort.h"
#include "DomUtils.h"
#include "Flavour.h"
#include "Node.h"
#include "TarnixProject.h"

#include <iostream>

namespace {

// Replaces each colon by the separator: a:b:c becomes a_ngs_b_ngs_c. The search goes on behind the
// inserted text, for a:b at index 6.
std::string memberName(std::string name)
{
    const std::string separator = "_ngs_";
    for (std::string::size_type at = name.find(':'); at != std::string::npos;
         at = name.find(':', at + separator.size()))
        name.replace(at, 1, separator);
    return name;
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
    addStringProperty("source", groups ? memberName(source) : source);
    addStringProperty("target", groups ? memberName(target) : target);
    addStringProperty("sourcePort", dom::attribute(element, "sourcePort"));
    addStringProperty("targetPort", dom::attribute(element, "targetPort"));
    addStringProperty("kind", dom::attribute(element, "kind"));
    return true;
}

// Prints the first reason found and stops there. Nodes and ports are resolved before the other
// checks because those dereference the ports.
bool Trunk::isValid()
{
    const ApplicationParser* application = getProject()->getApplication();
    const std::string source = getProperty("source");
    const std::string target = getProperty("target");
    const std::string sourcePortName = getProperty("sourcePort");
    const std::string targetPortName = getProperty("targetPort");
    const char* const prefix = "Error: Incorrect netLink: ";

    const Node* sourceNode = application->getNodeByName(source);
    if (!sourceNode) {
        std::cout << prefix << "source node " << source << " is not exist\n";
        return false;
    }
    CGLinkPort* sourcePort = sourceNode->getLinkPortByName(sourcePortName);
    if (!sourcePort) {
        std::cout << prefix << "linkPort " << sourcePortName << " on node " << source
                  << " is not exist\n";
        return false;
    }
    const Node* targetNode = application->getNodeByName(target);
    if (!targetNode) {
        std::cout << prefix << "target node " << target << " is not exist\n";
        return false;
    }
    CGLinkPort* targetPort = targetNode->getLinkPortByName(targetPortName);
    if (!targetPort) {
        std::cout << prefix << "linkPort " << targetPortName << " on node " << target
                  << " is not exist\n";
        return false;
    }
    if (target == source) {
        std::cout << prefix << "source node and target node  are the same (node " << source
                  << ")\n";
        return false;
    }
    if (sourcePort->isConnected() || targetPort->isConnected()) {
        std::cout << prefix << "source " << source << ":" << sourcePortName << "; target "
                  << target << ":" << targetPortName << ". LinkPort "
                  << (sourcePort->isConnected() ? sourcePortName : targetPortName)
                  << " is already connected to other linkPort\n";
        return false;
    }
    // Marked only when every check has passed, so a refused trunk leaves its ports as they were. A
    // later trunk on either port fails on these marks, and so would a second call for this one.
    sourcePort->setConnection(true);
    targetPort->setConnection(true);
    return true;
}

bool Trunk::touches(const std::string& name) const
{
    return touchedNames().count(name) > 0;
}

// Each separator ends the name of an enclosing group: a_ngs_b_ngs_c adds a and a_ngs_b to the full
// name. Without node groups only the two ends count. The set drops repeats when both ends lie in
// one group.
std::set<std::string> Trunk::touchedNames() const
{
    static const std::string separator = "_ngs_";
    std::set<std::string> names;
    for (const std::string& end : {getProperty("source"), getProperty("target")}) {
        names.insert(end);
        if (!getProject()->flavour().nodeGroups)
            continue;
        for (auto at = end.find(separator); at != std::string::npos;
             at = end.find(separator, at + 1))
            names.insert(end.substr(0, at));
    }
    return names;
}
