#pragma once

#include <xercesc/dom/DOMElement.hpp>

class DefinitionWriter;
class Entity;
class Node;
struct Flavour;

// The node-data entries: one `node` element per node with a `task` or `hub`
// record per entity (components by their members), a full element per core,
// the device drivers' own entities and the interrupt service routines.
class NodesDataWriter
{
public:
    // Cores are written into their node's entry in full, by `definitions`.
    NodesDataWriter(const Flavour& flavour, const DefinitionWriter& definitions);

    void saveNodesData(xercesc::DOMElement* root, const Node& node) const;

private:
    void saveEntity(xercesc::DOMElement* parent, const Entity& entity) const;

    const Flavour& m_flavour;
    const DefinitionWriter& m_definitions;
};
