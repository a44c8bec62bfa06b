/*
 * Turns the project's model into XML documents, one per node group, node and virtual node, and one
 * more that covers all nodes. Each document goes through xmlout::writeDocument, which builds the
 * tree, calls back a writer to fill its root and stages the text in the shared StagedOutputs.
 * Nothing here commits those outputs or makes the folders the paths name.
 */
#include "output/XMLCreator.h"

#include "model/ApplicationParser.h"
#include "output/DefinitionWriter.h"
#include "model/Node.h"
#include "model/NodeGroup.h"
#include "output/NodesDataWriter.h"
#include "output/RoutingTableCalculator.h"
#include "model/TarnixProject.h"
#include "output/XmlOutput.h"

#include <iostream>

XMLCreator::XMLCreator(TarnixProject* project, StagedOutputs& outputs)
    : m_project(project), m_outputs(outputs)
{
}

void XMLCreator::createXMLFiles()
{
    // The model has to be complete first, as the definitions are written from the same application
    // object.
    completeModel();
    writeDefinitions();
}

void XMLCreator::completeModel()
{
    const ApplicationParser& application = *m_project->getApplication();
    // A system of one node skips both the routing tables and the TCP rewrite.
    if (!application.isMultiNode())
        return;
    RoutingTableCalculator calculator(application);
    calculator.calculateRouteTable();
    tcpLinkRedefinition(application);
}

void XMLCreator::writeDefinitions()
{
    const ApplicationParser& application = *m_project->getApplication();
    const DefinitionWriter writer(application, m_project->flavour());
    for (const auto& group : application.nodeGroups())
        writeNodeGroupFile(writer, *group);
    for (const auto& node : application.nodes())
        writeNodeFile(writer, *node);
    for (const auto& node : application.virtualNodes())
        writeNodeFile(writer, *node);
}

std::string XMLCreator::nodeFilePath(const Node& node) const
{
    // Node `N` gives `Output/N/tmpN.xml`; as a member of group `G` it gives
    // `Output/G/nodes/N/tmpN.xml`. The project folder's path must end in a slash, since `Output/`
    // is joined straight to it.
    const std::string name = node.getProperty("name");
    std::string folder = m_project->projectDir() + "Output/";
    if (node.isNodeGroupMember())
        folder += node.getNodeGroup()->getProperty("name") + "/nodes/";
    return folder + name + "/tmp" + name + ".xml";
}

void XMLCreator::writeNodeFile(const DefinitionWriter& writer, Node& node)
{
    const std::string name = node.getProperty("name");
    std::cout << "Loomwright: Generating configuration for Node " << name << "\n";
    // The callback holds references to locals, which is sound because writeDocument runs it before
    // it returns.
    xmlout::writeDocument(m_outputs, nodeFilePath(node), "nodeDefinition",
                          [&](xercesc::DOMElement* root) { writer.saveNodeSystem(root, name); });
}

void XMLCreator::writeNodeGroupFile(const DefinitionWriter& writer, const NodeGroup& group)
{
    const std::string name = group.getProperty("name");
    std::cout << "Loomwright: Generating configuration for NodeGroup " << name << "\n";
    // A group `G` gets `Output/G/tmpG.xml`, in the folder that also holds its members' `nodes`
    // folder.
    xmlout::writeDocument(
        m_outputs, m_project->projectDir() + "Output/" + name + "/tmp" + name + ".xml",
        "nodeGroupDefinition",
        [&](xercesc::DOMElement* root) { writer.saveNodeGroupSystem(root, name); });
}

L1NodesDataXmlCreator::L1NodesDataXmlCreator(TarnixProject* project, StagedOutputs& outputs)
    : m_project(project), m_outputs(outputs)
{
}

void L1NodesDataXmlCreator::createXMLFile()
{
    const ApplicationParser& application = *m_project->getApplication();
    const DefinitionWriter definitions(application, m_project->flavour());
    // Built from `definitions`, which is declared first and so outlives it.
    const NodesDataWriter writer(m_project->flavour(), definitions);
    xmlout::writeDocument(m_outputs, m_project->projectDir() + "Output/L1_nodes_data.xml", "system",
                          [&](xercesc::DOMElement* root) {
                              // Virtual nodes follow the plain ones under the same root, so the
                              // order of entries is that of the two lists.
                              for (const auto& node : application.nodes())
                                  writer.saveNodesData(root, *node);
                              for (const auto& node : application.virtualNodes())
                                  writer.saveNodesData(root, *node);
                          });
}
