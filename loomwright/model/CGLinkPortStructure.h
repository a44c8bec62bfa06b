#pragma once

#include "cgcore/CGObject.h"

#include <xercesc/dom/DOMElement.hpp>

#include <string>

// A labelled `structure` of typed fields, held by a link port or a device driver;
// each `field` child is a field property under its name.
class CGLinkPortStructure : public CGObject
{
public:
    CGLinkPortStructure(TarnixProject* project, CGObject* parent);

    bool load(const xercesc::DOMElement* element);
    const std::string& getType() const { return m_type; }

    // "&<type>_<driver type>_<driver name>_<label>" for a structure of a device
    // driver; the empty text for a structure of a link port.
    std::string addressExpression(const std::string& label) const override;

private:
    std::string m_type;
};
