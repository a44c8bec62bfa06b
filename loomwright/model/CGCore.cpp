/*
 * Keeps the containing node and leaves the element reading to Node::load.
 */
#include "model/CGCore.h"

CGCore::CGCore(TarnixProject* project, Node* node) : Node(project), m_node(node) {}

bool CGCore::load(const xercesc::DOMElement* element)
{
    Node::load(element);
    return true;
}
