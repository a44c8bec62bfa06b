#pragma once

#include "cgcore/CGObject.h"

#include <xercesc/dom/DOMElement.hpp>

class Node;

// An interrupt service routine of a node; its settings are properties named after
// its child elements.
class InterruptServiceRoutine : public CGObject
{
public:
    InterruptServiceRoutine(TarnixProject* project, Node* node);

    bool load(const xercesc::DOMElement* element);
};
