#pragma once

#include "cgcore/CGObject.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <vector>

// A code body that tasks and interrupt service routines name instead of a function;
// its content passes through unchanged into the definitions of the nodes using it.
class Body : public CGObject
{
public:
    explicit Body(TarnixProject* project);

    bool load(const xercesc::DOMElement* element);
    const std::vector<xercesc::DOMNode*>& content() const { return m_content; }

private:
    std::vector<xercesc::DOMNode*> m_content;
};
