/*
 * Reads the application XML into nodes, node groups, trunks, bodies and memory groups, and answers
 * look-ups on them. The constructor does the whole load: it counts the nodes, sizes the link
 * matrix to fit, and then takes the root's children in document order, giving each non-virtual
 * node the next id and resolving each netLink at once. Memory groups are assigned when all
 * children are read. Node ids index both m_nodes and the link matrix, so look-ups by name and the
 * boot path work through them. Load errors are thrown, whereas isValid() is a separate check that
 * returns false.
 */
#include "model/ApplicationParser.h"

#include "model/Body.h"
#include "model/CGMemoryGroup.h"
#include "model/DomUtils.h"
#include "model/Entity.h"
#include "cgcore/FatalError.h"
#include "model/Flavour.h"
#include "model/MakeBoundValues.h"
#include "model/Node.h"
#include "model/NodeGroup.h"
#include "model/TarnixProject.h"
#include "model/Trunk.h"
#include "cgcore/ShownText.h"

#include <xercesc/dom/DOMDocument.hpp>

#include <iostream>

namespace {

// Global ids hold the node id in their upper 16 bits.
const int maximumNodeCount = 65536;

// Reads the children with the tag into the table under their names; the first child
// of another tag, or one that does not load, ends the reading.
template <typename Item>
void loadNamed(TarnixProject* project, const xercesc::DOMElement* element, const char* tag,
               std::map<std::string, std::unique_ptr<Item>>& table)
{
    for (const xercesc::DOMElement* child : dom::childElements(element)) {
        if (dom::tagName(child) != tag)
            return;
        auto item = std::make_unique<Item>(project);
        if (!item->load(child))
            return;
        const std::string name = item->getProperty("name");
        // A later item of the same name replaces the earlier one.
        table[name] = std::move(item);
    }
}

} // namespace

ApplicationParser::ApplicationParser(TarnixProject* project, const std::string& fileName,
                                     const std::string& schemaFile)
    : XMLParser(fileName, xercesc::XercesDOMParser::Val_Always, schemaFile)
    , CGObject(project, nullptr)
    , m_fileName(fileName)
    , m_generatedNames(fileName)
{
    // Set before loading, as Component::load() already asks the project for its application.
    project->setApplication(this);
    if (isDocumentUsable())
        dom::readGuarded(fileName, [this] {
            load(getParser()->getDocument()->getDocumentElement());
        });
    // Also reached when the document was not usable: nothing is loaded then, so the missing nodes
    // end the construction with an exception. A single virtual node is enough to pass.
    if (m_nodes.empty() && m_virtualNodes.empty())
        fail("Specify at least one node");
}

ApplicationParser::~ApplicationParser() = default;

std::string ApplicationParser::placeOf(const xercesc::DOMElement* element) const
{
    return m_fileName + ":" + std::to_string(lineOf(element));
}

void ApplicationParser::fail(const std::string& text) const
{
    throw FatalError(FatalError::StandardError, m_fileName + ":0: error: " + text + "\n");
}

void ApplicationParser::load(const xercesc::DOMElement* root)
{
    const Flavour& flavour = getProject()->flavour();
    makeBoundValues::requireLineEndFree(
        root, [this](const xercesc::DOMElement* element) { return placeOf(element); });
    // Counted ahead of loading, since the matrix needs its size before the first netLink is
    // entered. Ids start at 0, so 65536 nodes use ids up to 65535 and pass; 65537 are refused.
    m_countedNodes = countNodes(root);
    if (m_countedNodes > maximumNodeCount)
        fail("The system has " + std::to_string(m_countedNodes) + " nodes; node ids end at "
             + std::to_string(maximumNodeCount - 1));
    m_multiNode = m_countedNodes >= 2;
    m_linkMatrix.resize(m_countedNodes);
    addStringProperty("rtosDir", dom::attribute(root, "rtosDir"));
    m_generatedNames.addInstallation(getProperty("rtosDir"));
    if (flavour.systemVersion)
        addStringProperty("systemVersion", dom::attribute(root, "systemVersion"));
    // Order matters between node and netLink elements: a link looks its ends up among the nodes
    // registered so far.
    for (const xercesc::DOMElement* child : dom::childElements(root)) {
        const std::string tag = dom::tagName(child);
        if (tag == "node") {
            loadNode(child);
        } else if (tag == "nodeGroup" && flavour.nodeGroups) {
            loadNodeGroup(child);
        } else if (tag == "netLink") {
            auto trunk = std::make_unique<Trunk>(getProject());
            trunk->load(child);
            addNetLink(std::move(trunk));
        } else if (tag == "bodies" && flavour.bodiesAndRoutines) {
            loadNamed(getProject(), child, "body", m_bodies);
        } else if (tag == "memoryGroups" && flavour.memoryGroups) {
            loadNamed(getProject(), child, "memoryGroup", m_memoryGroups);
        }
    }
    if (!flavour.memoryGroups)
        return;
    // Done after the loop because memoryGroups may stand before the nodes it concerns; the region
    // ids follow once the groups are assigned.
    assignMemoryGroups();
    for (auto& node : m_nodes)
        node->setMemoryRegionId();
    for (auto& node : m_virtualNodes)
        node->setMemoryRegionId();
}

// The nodes that loading registers: top-level nodes and node-group members, virtual
// nodes aside.
int ApplicationParser::countNodes(const xercesc::DOMElement* root) const
{
    int count = 0;
    for (const xercesc::DOMElement* child : dom::childElements(root)) {
        const std::string tag = dom::tagName(child);
        if (tag == "node" && dom::attribute(child, "type") != "svm")
            ++count;
        else if (tag == "nodeGroup" && getProject()->flavour().nodeGroups)
            count += NodeGroup::countMembers(child);
    }
    return count;
}

void ApplicationParser::loadNode(const xercesc::DOMElement* element)
{
    auto node = std::make_unique<Node>(getProject());
    node->load(element);
    if (!node->isVirtual()) {
        addNode(std::move(node));
        return;
    }
    // A virtual node gets no id and no place in the link matrix, so getNodeByName() and netLinks
    // do not find it.
    registerName(node.get());
    m_virtualNodesByName.emplace(node->getProperty("name"), node.get());
    m_virtualNodes.push_back(std::move(node));
}

void ApplicationParser::loadNodeGroup(const xercesc::DOMElement* element)
{
    std::cout << "Nodegroup found\n";
    m_nodeGroups.push_back(std::make_unique<NodeGroup>(getProject()));
    m_nodeGroups.back()->load(element);
}

// Links and look-ups find nodes by name: two nodes must not share one, nor may a
// node take a name that the generated build defines of its own.
void ApplicationParser::registerName(const Node* node)
{
    m_generatedNames.addNodeName(*node);
}

void ApplicationParser::requireDistinctGeneratedNames()
{
    m_generatedNames.addSystem(*this);
}

// The id is the node's index in m_nodes: the third node gets 2. The check keeps ids inside the
// link matrix, which was sized from the earlier count. The node is moved into the list last, as
// its name and id are handled through the pointer before.
void ApplicationParser::addNode(std::unique_ptr<Node> node)
{
    registerName(node.get());
    const int id = nodeCount();
    if (id >= m_countedNodes)
        fail("The Node " + shown(node->getProperty("name")) + " was not counted among the nodes");
    m_nodeIdsByName.emplace(node->getProperty("name"), id);
    node->setId(id);
    m_nodes.push_back(std::move(node));
}

// The id of the node that a link end names; -1 when there is none.
int ApplicationParser::nodeIdOfLinkEnd(const std::string& name) const
{
    auto it = m_nodeIdsByName.find(name);
    if (it != m_nodeIdsByName.end())
        return it->second;
    // Where an unknown name becomes node 0, addNetLink() raises no error for it, but
    // Trunk::isValid() looks the name up again and refuses the link.
    return getProject()->flavour().unknownLinkEndIsFirstNode ? 0 : -1;
}

void ApplicationParser::addNetLink(std::unique_ptr<Trunk> loaded)
{
    // A trunk already known for these nodes is counted up and the newly loaded one dropped. The
    // matrix check below then ends the load, unless both ends are the same node.
    Trunk* trunk = m_trunks.getTrunkByNodes(loaded->getProperty("source"),
                                            loaded->getProperty("target"));
    if (trunk) {
        trunk->incNum();
    } else {
        trunk = loaded.get();
        trunk->setNum(1);
        m_trunks.add(std::move(loaded));
    }
    const std::string source = trunk->getProperty("source");
    const std::string target = trunk->getProperty("target");
    const int s = nodeIdOfLinkEnd(source);
    const int t = nodeIdOfLinkEnd(target);
    for (const auto& [id, name] : {std::make_pair(s, source), std::make_pair(t, target)})
        if (id < 0)
            throw FatalError(FatalError::StandardOutput,
                             "Netlink Source " + shown(name) + " not found \n");
    if (s == t)
        return; // a link from a node to itself: the trunk's check refuses it
    // A one-way trunk needs only the cell from s to t free; a two-way one also needs the cell
    // back, since it fills both. After a one-way trunk from 0 to 1, cell (1, 0) is still free.
    if (m_linkMatrix.get(s, t) || (m_linkMatrix.get(t, s) && trunk->isBidirectional()))
        throw FatalError(FatalError::StandardError,
                         m_fileName + ":0: error: Between nodes: " + shown(source) + " and "
                             + shown(target)
                             + " are more than one link (not support in this version).\n"
                               "Please remove unnecessary links\n");
    m_linkMatrix.set(s, t, trunk);
    if (trunk->isBidirectional())
        m_linkMatrix.set(t, s, trunk);
}

// Each member name goes to the first node, and to the first virtual node, that has
// an entity of that name.
void ApplicationParser::assignMemoryGroups()
{
    // emplace() keeps an entry it finds, which makes the first node win.
    auto indexEntities = [](const std::vector<std::unique_ptr<Node>>& nodes) {
        std::unordered_map<std::string, Node*> index;
        for (const auto& node : nodes)
            for (const auto& entity : node->entities())
                index.emplace(entity->getProperty("name"), node.get());
        return index;
    };
    const auto nodesByEntity = indexEntities(m_nodes);
    const auto virtualNodesByEntity = indexEntities(m_virtualNodes);
    // The table runs in name order, so for a member listed in two groups the group that sorts
    // later is set last.
    for (const auto& [groupName, group] : m_memoryGroups)
        for (const std::string& member : group->getMemberNames())
            for (const auto* index : {&nodesByEntity, &virtualNodesByEntity}) {
                auto it = index->find(member);
                if (it != index->end())
                    it->second->setGroupForEntity(member, groupName);
            }
}

bool ApplicationParser::isValid()
{
    for (const auto& trunk : m_trunks.getTrunks())
        if (!trunk->isValid())
            return false;
    for (const auto* list : {&m_nodes, &m_virtualNodes})
        for (const auto& node : *list)
            if (!node->isValid())
                return false;
    return true;
}

// Walks depth first from the given node and leaves the reached nodes in m_bootPath in the order of
// first visit. Each stack entry holds a node and the index of its next neighbour to try. If 0 has
// neighbours 1 and 2, and 1 has 0 and 2, a start at 0 gives 0, 1, 2: node 2 is reached through 1,
// and 0 then finds it visited. Unreachable nodes are absent from the path. The id must be a valid
// index into m_nodes.
void ApplicationParser::visitNode(int id)
{
    m_visited.assign(m_nodes.size(), false);
    m_bootPath.clear();
    std::vector<std::pair<int, std::size_t>> stack;
    m_visited[id] = true;
    m_bootPath.push_back(id);
    stack.emplace_back(id, 0);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const std::vector<int>& neighbours = m_linkMatrix.neighbours(node);
        while (next < neighbours.size() && m_visited[neighbours[next]])
            ++next;
        if (next == neighbours.size()) {
            stack.pop_back();
            continue;
        }
        // next refers into the stack, so it is advanced before emplace_back(), which may move the
        // entries.
        const int reached = neighbours[next++];
        m_visited[reached] = true;
        m_bootPath.push_back(reached);
        stack.emplace_back(reached, 0);
    }
}

Node* ApplicationParser::getNodeByName(const std::string& name) const
{
    auto it = m_nodeIdsByName.find(name);
    return it == m_nodeIdsByName.end() ? nullptr : m_nodes[it->second].get();
}

Node* ApplicationParser::getVirtualNodeByName(const std::string& name) const
{
    auto it = m_virtualNodesByName.find(name);
    return it == m_virtualNodesByName.end() ? nullptr : it->second;
}

NodeGroup* ApplicationParser::getNodeGroupByName(const std::string& name) const
{
    for (const auto& group : m_nodeGroups)
        if (group->getProperty("name") == name)
            return group.get();
    return nullptr;
}

Node* ApplicationParser::getNodeById(int id) const
{
    return id >= 0 && id < nodeCount() ? m_nodes[id].get() : nullptr;
}

Body* ApplicationParser::getBody(const std::string& name) const
{
    auto it = m_bodies.find(name);
    return it == m_bodies.end() ? nullptr : it->second.get();
}

// Virtual nodes are left out of the sum.
int ApplicationParser::entitiesCount(const std::string& kind) const
{
    int count = 0;
    for (const auto& node : m_nodes)
        count += node->entitiesCount(kind);
    return count;
}
