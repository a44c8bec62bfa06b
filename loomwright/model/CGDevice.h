#pragma once

#include "cgcore/CGObject.h"

#include <xercesc/dom/DOMElement.hpp>

#include <vector>

class CGDeviceDriver;

// A hardware unit of a device driver: its init function with numbered channels and
// attributes (field properties "channel_<name>" and "attribute_<name>"), and content
// that passes through unchanged.
class CGDevice : public CGObject
{
public:
    CGDevice(TarnixProject* project, CGDeviceDriver* parent);

    bool load(const xercesc::DOMElement* element);
    const std::vector<xercesc::DOMElement*>& content() const { return m_content; }

private:
    void loadInitFunction(const xercesc::DOMElement* initFunction, int& channel);

    std::vector<xercesc::DOMElement*> m_content;
};
