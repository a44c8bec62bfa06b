#pragma once

#include "model/Node.h"

// One processor core of a node (macOS build): read from a `core` element like a
// node, with its own settings, entities, system tasks and device drivers, and
// numbered by its position among its node's cores (`coreId`). A core has no node
// id of its own; its link ports belong to the node that contains it.
class CGCore : public Node
{
public:
    CGCore(TarnixProject* project, Node* node);

    bool load(const xercesc::DOMElement* element) override;
    const Node* processingNode() const override { return m_node; }

private:
    Node* m_node;
};
