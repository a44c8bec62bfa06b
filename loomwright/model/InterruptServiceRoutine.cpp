/*
 * Fills the object of an interrupt service routine from its XML element: the name and a fixed
 * origin first, then what the child elements hold.
 */
#include "model/InterruptServiceRoutine.h"

#include "model/ChildProperties.h"
#include "model/DomUtils.h"
#include "model/NameRules.h"
#include "model/Node.h"

InterruptServiceRoutine::InterruptServiceRoutine(TarnixProject* project, Node* node)
    : CGObject(project, node)
{
}

bool InterruptServiceRoutine::load(const xercesc::DOMElement* element)
{
    addStringProperty("name", dom::attribute(element, "name"));
    // Reads the name back as a property, so it must be added before.
    names::requireIdentifier(getProperty("name"), "InterruptServiceRoutine (Hub, Task)");
    addStringProperty("origin", "user");
    for (const xercesc::DOMElement* child : dom::childElements(element))
        readChildProperty(*this, child);
    return true;
}
