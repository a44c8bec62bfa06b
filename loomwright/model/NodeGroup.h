#pragma once

#include "cgcore/CGObject.h"

#include <xercesc/dom/DOMElement.hpp>

#include <functional>
#include <vector>

class Node;

// A set of like nodes with the links between them and the build settings they
// share. Members are named <group>_ngs_<node> and registered with the loader like
// top-level nodes; the loader owns them.
class NodeGroup : public CGObject
{
public:
    explicit NodeGroup(TarnixProject* project);

    // Reads the group and registers its members and links; false when `nodes` or
    // `netLinks` holds something else, which ends the reading of the group.
    bool load(const xercesc::DOMElement* element);
    // The number of members that loading the group registers.
    static int countMembers(const xercesc::DOMElement* element);

    const std::vector<Node*>& getNodes() const { return m_nodes; }
    const std::vector<xercesc::DOMElement*>& getContent() const { return m_content; }
    // "<file>:<line>" of the group's element in the system description.
    const std::string& place() const { return m_place; }

private:
    struct Visitor
    {
        std::function<void(const xercesc::DOMElement*)> member;
        std::function<void(const xercesc::DOMElement*)> link;
        std::function<void(const xercesc::DOMElement*)> other;
    };
    // Walks the group's children in document order, members and links included;
    // false at the first child of `nodes` or `netLinks` that does not belong there.
    static bool walk(const xercesc::DOMElement* element, const Visitor& visitor);

    void loadAttributes(const xercesc::DOMElement* element);
    void loadMember(const xercesc::DOMElement* element);
    void loadLink(const xercesc::DOMElement* element);
    void loadOther(const xercesc::DOMElement* element);

    std::vector<xercesc::DOMElement*> m_content;
    std::vector<Node*> m_nodes;
    std::string m_place;
};
