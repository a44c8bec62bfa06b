/*
 * Implements properties backed by a field map and properties that point to a structure of the
 * owner's parent. A field property is filled from one pair or from an element's attributes, while
 * a reference is resolved once, on construction, and asks its structure for the address at each
 * get.
 */
#include "cgcore/CGProperties.h"

#include "cgcore/CGObject.h"
#include "cgcore/FatalError.h"
#include "cgcore/StrX.h"
#include "cgcore/ShownText.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

CGFieldProperty::CGFieldProperty(CGObject* owner, const std::string& fieldName,
                                 const std::string& fieldText, const std::string& type)
    : CGAbstractProperty(owner), m_type(type)
{
    m_values[fieldName] = fieldText;
}

CGFieldProperty::CGFieldProperty(CGObject* owner, const xercesc::DOMElement* element)
    : CGAbstractProperty(owner)
{
    const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        const xercesc::DOMNode* attribute = attributes->item(i);
        m_values[StrX(attribute->getNodeName()).str()] = StrX(attribute->getNodeValue()).str();
    }
    // The type also stays among the fields as "type", which setType does not change.
    m_type = StrX(element->getAttribute(StrXML("type").utf16())).str();
}

std::string CGFieldProperty::get() const
{
    return get("value");
}

void CGFieldProperty::set(const std::string& value)
{
    addValue("value", value);
}

std::string CGFieldProperty::get(const std::string& fieldName) const
{
    // The lookup inserts a missing field, hence the mutable map; even get() can add an empty
    // "value".
    return m_values[fieldName];
}

void CGFieldProperty::addValue(const std::string& fieldName, const std::string& text)
{
    m_values[fieldName] = text;
}

CGReferenceProperty::CGReferenceProperty(CGObject* owner, const std::string& label)
    : CGAbstractProperty(owner), m_label(label)
{
    // An owner without a parent leaves m_structure null and so fails like an unknown label.
    if (const CGObject* parent = owner->getParent())
        m_structure = parent->getStructureByLabel(label);
    if (!m_structure)
        throw FatalError(FatalError::StandardOutput,
                         "\tError: invalid reference in Task: " + shown(owner->getProperty("name"))
                             + ", label: " + shown(label) + "\n");
}

std::string CGReferenceProperty::get() const
{
    // The constructor throws on null, so m_structure is set here; it is not owned and must outlive
    // this property.
    return m_structure->addressExpression(m_label);
}
