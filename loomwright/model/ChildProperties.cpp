/*
 * Turns one child element into properties of the object, going by its attribute names; a child
 * with neither `value` nor `reference` adds nothing.
 */
#include "model/ChildProperties.h"

#include "cgcore/CGObject.h"
#include "model/DomUtils.h"

void readChildProperty(CGObject& object, const xercesc::DOMElement* child)
{
    const std::string tag = dom::tagName(child);
    for (const auto& [name, value] : dom::attributes(child)) {
        if (name == "value")
            object.addStringProperty(tag, value);
        else if (name == "reference")
            object.addProperty(tag, new CGReferenceProperty(&object, value));
    }
}
