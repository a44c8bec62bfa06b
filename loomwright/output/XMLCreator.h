#pragma once

#include <string>

class DefinitionWriter;
class Node;
class NodeGroup;
class StagedOutputs;
class TarnixProject;

// Writes the XML definition of every node group, node and virtual node into the
// run's staged outputs. In a system of several nodes it first computes the start
// order of the links, the routing tables and the TCP rewrite, which the
// definitions carry.
class XMLCreator
{
public:
    XMLCreator(TarnixProject* project, StagedOutputs& outputs);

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
    StagedOutputs& m_outputs;
};

// Writes `Output/L1_nodes_data.xml` into the run's staged outputs: every node with
// its id, tasks, hubs and interrupt service routines.
class L1NodesDataXmlCreator
{
public:
    L1NodesDataXmlCreator(TarnixProject* project, StagedOutputs& outputs);

    void createXMLFile();

private:
    TarnixProject* m_project;
    StagedOutputs& m_outputs;
};
