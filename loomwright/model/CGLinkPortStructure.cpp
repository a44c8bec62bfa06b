/*
 * Turns a `structure` element into properties, with one field property per `field` child, and
 * forms the address text of a structure held by a device driver.
 */
#include "model/CGLinkPortStructure.h"

#include "model/CGDeviceDriver.h"
#include "model/DomUtils.h"

CGLinkPortStructure::CGLinkPortStructure(TarnixProject* project, CGObject* parent)
    : CGObject(project, parent)
{
}

bool CGLinkPortStructure::load(const xercesc::DOMElement* element)
{
    addStringProperty("label", dom::attribute(element, "label"));
    addStringProperty("location", dom::attribute(element, "location"));
    m_type = dom::attribute(element, "type");
    // Children with other tags are skipped without an error, so loading succeeds whatever they
    // are.
    for (const xercesc::DOMElement* child : dom::childElements(element))
        if (dom::tagName(child) == "field")
            addProperty(dom::attribute(child, "name"), new CGFieldProperty(this, child));
    return true;
}

// The label comes from the caller and is not compared with the structure's own `label` property.
std::string CGLinkPortStructure::addressExpression(const std::string& label) const
{
    const auto* driver = dynamic_cast<const CGDeviceDriver*>(getParent());
    if (!driver)
        return std::string();
    return "&" + m_type + "_" + driver->getType() + "_" + driver->getProperty("name") + "_" + label;
}
