#pragma once

#include <xercesc/dom/DOMElement.hpp>

class Entity;
class Node;
struct Flavour;

// The node-data entries: one `node` element per node with a `task` or `hub`
// record per entity (components by their members, then the device drivers' own
// entities) and its interrupt service routines.
class NodesDataWriter
{
public:
    explicit NodesDataWriter(const Flavour& flavour);

    void saveNodesData(xercesc::DOMElement* root, const Node& node) const;

private:
    void saveEntity(xercesc::DOMElement* parent, const Entity& entity) const;

    const Flavour& m_flavour;
};
