/*
 * Keeps trunks in the order they were added and finds them through hash maps from a text key to a
 * position in that vector. add fills the maps from the trunk's properties at that moment, so later
 * changes to its ends or ports are not seen by the look-ups.
 */
#include "model/TrunkList.h"

#include "model/CGLinkPort.h"
#include "model/Node.h"
#include "model/Trunk.h"

TrunkList::TrunkList() = default;
TrunkList::~TrunkList() = default;

std::string TrunkList::portKey(const std::string& node, const std::string& port)
{
    // The null character keeps the two parts apart: without it, node "ab" with port "c" and node
    // "a" with port "bc" would share a key.
    return node + '\0' + port;
}

std::string TrunkList::portKey(const Node* node, const CGLinkPort* port)
{
    return portKey(node->getProperty("name"), port->getProperty("name"));
}

std::string TrunkList::pairKey(const std::string& a, const std::string& b)
{
    // The smaller name goes first, so (B, A) and (A, B) give the same key.
    return a < b ? a + '\0' + b : b + '\0' + a;
}

void TrunkList::add(std::unique_ptr<Trunk> trunk)
{
    const std::size_t position = m_trunks.size();
    const std::string source = trunk->getProperty("source");
    const std::string target = trunk->getProperty("target");
    // emplace leaves an existing key alone, so the first trunk added for a key stays the one
    // found. The keys are read before the trunk is moved away below.
    m_bySourcePort.emplace(portKey(source, trunk->getProperty("sourcePort")), position);
    m_byTargetPort.emplace(portKey(target, trunk->getProperty("targetPort")), position);
    m_byNodes.emplace(pairKey(source, target), position);
    m_trunks.push_back(std::move(trunk));
}

Trunk* TrunkList::find(const Index& index, const std::string& key) const
{
    auto it = index.find(key);
    return it == index.end() ? nullptr : m_trunks[it->second].get();
}

Trunk* TrunkList::getTrunkByPort(const Node* node, const CGLinkPort* port) const
{
    const std::string key = portKey(node, port);
    auto source = m_bySourcePort.find(key);
    auto target = m_byTargetPort.find(key);
    if (source == m_bySourcePort.end() && target == m_byTargetPort.end())
        return nullptr;
    if (source == m_bySourcePort.end())
        return m_trunks[target->second].get();
    if (target == m_byTargetPort.end())
        return m_trunks[source->second].get();
    // The lower position is the trunk added earlier: with 4 as source and 2 as target, trunk 2 is
    // returned.
    return m_trunks[std::min(source->second, target->second)].get();
}

Trunk* TrunkList::getTrunkByPort(const Node* node, const CGLinkPort* port,
                                 const std::string& side) const
{
    // Any side other than "source" is looked up as the target.
    return find(side == "source" ? m_bySourcePort : m_byTargetPort, portKey(node, port));
}

Trunk* TrunkList::getTrunkByNodes(const std::string& a, const std::string& b) const
{
    return find(m_byNodes, pairKey(a, b));
}
