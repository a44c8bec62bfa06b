/*
 * Copies three attributes of a body element into properties, checks the name, and keeps deep
 * clones of all child nodes, text included, which remain owned by the source document.
 */
#include "model/Body.h"

#include "model/DomUtils.h"
#include "model/NameRules.h"

Body::Body(TarnixProject* project)
    : CGObject(project, nullptr)
{
}

bool Body::load(const xercesc::DOMElement* element)
{
    for (const char* name : {"name", "entryPoint", "type"})
        addStringProperty(name, dom::attribute(element, name));
    names::requireIdentifier(getProperty("name"), "Body (Hub, Task)");
    addStringProperty("origin", "user");
    for (xercesc::DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling())
        m_content.push_back(child->cloneNode(true));
    return true;
}
