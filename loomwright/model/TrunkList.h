#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CGLinkPort;
class Node;
class Trunk;

// Every distinct trunk of the system in order of first appearance, with hashed
// look-ups by pair of nodes and by (node, port). Owns the trunks.
class TrunkList
{
public:
    TrunkList();
    ~TrunkList();

    void add(std::unique_ptr<Trunk> trunk);
    const std::vector<std::unique_ptr<Trunk>>& getTrunks() const { return m_trunks; }

    // The first trunk that uses this port of this node at either end, or none.
    Trunk* getTrunkByPort(const Node* node, const CGLinkPort* port) const;
    // The first trunk whose end `side` ("source" or "target") is this port of this node.
    Trunk* getTrunkByPort(const Node* node, const CGLinkPort* port, const std::string& side) const;
    // The first trunk between the two nodes, in either direction, or none.
    Trunk* getTrunkByNodes(const std::string& a, const std::string& b) const;

private:
    using Index = std::unordered_map<std::string, std::size_t>;
    static std::string portKey(const Node* node, const CGLinkPort* port);
    static std::string portKey(const std::string& node, const std::string& port);
    static std::string pairKey(const std::string& a, const std::string& b);
    Trunk* find(const Index& index, const std::string& key) const;

    std::vector<std::unique_ptr<Trunk>> m_trunks;
    Index m_bySourcePort;
    Index m_byTargetPort;
    Index m_byNodes;
};
