#pragma once

#include "cgcore/CGObject.h"
#include "model/GeneratedNames.h"
#include "model/LinkMatrix.h"
#include "model/TrunkList.h"
#include "cgcore/XMLParser.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class Body;
class CGMemoryGroup;
class Node;
class NodeGroup;
class Trunk;

// The system-description loader and root of the model. Its constructor parses the
// system description against the schema and loads nodes, virtual nodes, node groups,
// trunks, bodies and memory groups in one pass; it numbers the nodes, fills the
// link matrix and refuses duplicate links. It then answers the checks, the routing
// and the writers.
class ApplicationParser : public XMLParser, public CGObject
{
public:
    ApplicationParser(TarnixProject* project, const std::string& fileName,
                      const std::string& schemaFile);
    ~ApplicationParser() override;

    // Trunks, then nodes, then virtual nodes; false at the first that fails.
    bool isValid();
    bool isMultiNode() const { return m_multiNode; }
    int nodeCount() const { return static_cast<int>(m_nodes.size()); }
    const std::string& getFileName() const { return m_fileName; }
    // "<file>:<line>" of an element of the system description, for the error lines.
    std::string placeOf(const xercesc::DOMElement* element) const;

    // The connectivity walk from a node along the directions of the links.
    void visitNode(int id);
    int bootPath(int position) const { return m_bootPath.at(position); }
    int bootPathCount() const { return static_cast<int>(m_bootPath.size()); }

    Node* getNodeByName(const std::string& name) const;
    Node* getVirtualNodeByName(const std::string& name) const;
    NodeGroup* getNodeGroupByName(const std::string& name) const;
    Node* getNodeById(int id) const;
    Body* getBody(const std::string& name) const;

    const std::vector<std::unique_ptr<Node>>& nodes() const { return m_nodes; }
    const std::vector<std::unique_ptr<Node>>& virtualNodes() const { return m_virtualNodes; }
    const std::vector<std::unique_ptr<NodeGroup>>& nodeGroups() const { return m_nodeGroups; }
    const std::map<std::string, std::unique_ptr<Body>>& bodies() const { return m_bodies; }
    const std::map<std::string, std::unique_ptr<CGMemoryGroup>>& memoryGroups() const
    {
        return m_memoryGroups;
    }
    const TrunkList& getTrunks() const { return m_trunks; }
    const LinkMatrix& linkMatrix() const { return m_linkMatrix; }

    // Gives the node the next id and appends it to the nodes.
    void addNode(std::unique_ptr<Node> node);
    // Registers a trunk of a node group like a top-level `netLink`.
    void addNetLink(std::unique_ptr<Trunk> trunk);
    void addQelLib(const std::string& name) { m_qelLibs.insert(name); }
    void addLib(const std::string& name) { m_libs.insert(name); }
    void addGlobalSourceFile(const std::string& name) { m_globalSourceFiles.insert(name); }
    const std::set<std::string>& qelLibs() const { return m_qelLibs; }
    const std::set<std::string>& libs() const { return m_libs; }
    const std::set<std::string>& globalSourceFiles() const { return m_globalSourceFiles; }

    // The number of entities of that kind on all nodes (virtual nodes aside).
    int entitiesCount(const std::string& kind) const;

    // Ends the run when the generated build would define a name twice
    // (GeneratedNames); the names of the nodes are checked while they load.
    void requireDistinctGeneratedNames();

private:
    void load(const xercesc::DOMElement* root);
    int countNodes(const xercesc::DOMElement* root) const;
    void loadNode(const xercesc::DOMElement* element);
    void loadNodeGroup(const xercesc::DOMElement* element);
    void registerName(const Node* node);
    int nodeIdOfLinkEnd(const std::string& name) const;
    void assignMemoryGroups();
    [[noreturn]] void fail(const std::string& text) const;

    LinkMatrix m_linkMatrix;
    TrunkList m_trunks;
    std::vector<bool> m_visited;
    int m_countedNodes = 0;
    std::vector<int> m_bootPath;
    std::string m_fileName;
    GeneratedNames m_generatedNames;
    bool m_multiNode = false;
    std::vector<std::unique_ptr<Node>> m_nodes;
    std::vector<std::unique_ptr<NodeGroup>> m_nodeGroups;
    std::vector<std::unique_ptr<Node>> m_virtualNodes;
    std::set<std::string> m_qelLibs;
    std::set<std::string> m_libs;
    std::set<std::string> m_globalSourceFiles;
    std::map<std::string, std::unique_ptr<Body>> m_bodies;
    std::map<std::string, std::unique_ptr<CGMemoryGroup>> m_memoryGroups;
    std::unordered_map<std::string, int> m_nodeIdsByName;
    std::unordered_map<std::string, Node*> m_virtualNodesByName;
};
