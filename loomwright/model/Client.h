#pragma once

#include "cgcore/CGObject.h"

#include <xercesc/dom/DOMElement.hpp>

#include <vector>

// The client record of a hub: its `client` children add libraries and source files
// to the system-wide lists; nothing of it reaches an output.
class Client : public CGObject
{
public:
    Client(TarnixProject* project, CGObject* parent);

    bool load(const xercesc::DOMElement* element);

private:
    std::vector<xercesc::DOMElement*> m_content;
};
