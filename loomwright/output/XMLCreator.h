#pragma once

#include <string>

class DefinitionWriter;
class Node;
class NodeGroup;
class TarnixProject;

// Writes the XML definition of every node group, node and virtual node. In a
// system of several nodes it first computes the start order of the links, the
// routing tables and the TCP rewrite, which the definitions carry.
class XMLCreator
{
public:
    explicit XMLCreator(TarnixProject* project);

    // Both steps below.
    void createXMLFiles();
    // In a system of several nodes: the start order, the routing tables and the
    // TCP rewrite, which the definitions carry.
    void completeModel();
    void writeDefinitions();

private:
    void writeNodeFile(const DefinitionWriter& writer, Node& node);
    void writeNodeGroupFile(const DefinitionWriter& writer, const NodeGroup& group);
    std::string nodeFilePath(const Node& node) const;

    TarnixProject* m_project;
};

// Writes `Output/L1_nodes_data.xml`: every node with its id, tasks, hubs and
// interrupt service routines.
class L1NodesDataXmlCreator
{
public:
    explicit L1NodesDataXmlCreator(TarnixProject* project);

    void createXMLFile();

private:
    TarnixProject* m_project;
};
