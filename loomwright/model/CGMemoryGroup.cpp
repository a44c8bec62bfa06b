/*
 * Reads a memory group in one pass that copies every child node for writing back and collects the
 * names of the `member` elements.
 */
#include "model/CGMemoryGroup.h"

#include "model/DomUtils.h"
#include "model/NameRules.h"

CGMemoryGroup::CGMemoryGroup(TarnixProject* project)
    : CGObject(project, nullptr)
{
}

bool CGMemoryGroup::load(const xercesc::DOMElement* element)
{
    addStringProperty("name", dom::attribute(element, "name"));
    names::requireIdentifier(getProperty("name"), "Group (Hub, Task)");
    addStringProperty("origin", "user");
    for (xercesc::DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
        // Cloned before the node type is tested, so that text and comments between the members are
        // kept as well.
        m_content.push_back(child->cloneNode(true));
        if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
            continue;
        const auto* member = static_cast<const xercesc::DOMElement*>(child);
        if (dom::tagName(member) != "member")
            return false;
        m_memberNames.push_back(dom::attribute(member, "name"));
    }
    return true;
}
