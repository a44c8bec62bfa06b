#pragma once

#include "cgcore/CGObject.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <string>
#include <vector>

// A named set of entities that share one memory region on their node; the group is
// written back as it was read.
class CGMemoryGroup : public CGObject
{
public:
    explicit CGMemoryGroup(TarnixProject* project);

    // False when a child element is not a `member`.
    bool load(const xercesc::DOMElement* element);
    const std::vector<std::string>& getMemberNames() const { return m_memberNames; }
    const std::vector<xercesc::DOMNode*>& content() const { return m_content; }

private:
    std::vector<xercesc::DOMNode*> m_content;
    std::vector<std::string> m_memberNames;
};
