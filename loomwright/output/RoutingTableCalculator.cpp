/*
 * Maps the loaded net links onto the routing library and writes the results back to the model's
 * link ports and nodes. The constructor builds the graph and then sets the port roles;
 * calculateRouteTable later fills the tables from the same graph. The graph knows links by index,
 * and m_trunkOfLink leads from an index back to its trunk and so to the ports. tcpLinkRedefinition
 * stands outside the class but reads the commType that the constructor stores, so it has to run
 * afterwards.
 */
#include "output/RoutingTableCalculator.h"

#include "model/ApplicationParser.h"
#include "model/CGDeviceDriver.h"
#include "model/CGLinkPort.h"
#include "model/CGLinkPortStructure.h"
#include "cgcore/FatalError.h"
#include "model/Node.h"
#include "model/CGCore.h"
#include "model/Trunk.h"

#include "routing/RoutingTables.h"
#include "routing/StartOrder.h"
#include "cgcore/ShownText.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

using namespace loomwright::routing;

namespace {

// The node on which routing looks up a node's link ports and stores its routing
// table: its first core when it has cores, else the node itself.
Node* routingHost(Node* node)
{
    return node->getCores().empty() ? node : node->getCores().front().get();
}

} // namespace

RoutingTableCalculator::RoutingTableCalculator(const ApplicationParser& application)
    : m_application(application)
{
    buildGraph();
    generateStartOrder();
}

// One graph link per trunk of the matrix: a bidirectional trunk stands in the
// matrix in both directions but is one link.
void RoutingTableCalculator::buildGraph()
{
    const LinkMatrix& matrix = m_application.linkMatrix();
    std::vector<Link> links;
    for (int source = 0; source < matrix.size(); ++source) {
        for (int target : matrix.neighbours(source)) {
            // A two-way trunk between nodes 1 and 3 is kept at (1, 3) and skipped at (3, 1). The
            // test compares the trunk itself, so two separate trunks in opposite directions
            // between the same nodes stay two links.
            const Trunk* trunk = matrix.get(source, target);
            if (trunk->isBidirectional() && matrix.get(target, source) == trunk && target < source)
                continue;
            // Both vectors grow together: the index of a link is also the index of its trunk, so
            // neither may get an entry without the other.
            links.push_back({source, target, linkKindFromText(trunk->getProperty("kind"))});
            m_trunkOfLink.push_back(trunk);
        }
    }
    try {
        m_graph = std::make_unique<LinkGraph>(m_application.nodeCount(), std::move(links));
    } catch (const std::invalid_argument& error) {
        // The loader refuses such links; met here, they are a fault of the program.
        throw FatalError(FatalError::StandardError,
                         "Error: the net links cannot be routed: " + std::string(error.what()) + "\n");
    }
}

// The node's name picks the end of the trunk, while the port is looked up on the host, which may
// be the node's first core. Null when the trunk names the node at neither end.
CGLinkPort* RoutingTableCalculator::portOfNode(const Node* node, const Node* host,
                                               const Trunk* trunk) const
{
    const std::string name = node->getProperty("name");
    if (trunk->getProperty("source") == name)
        return host->getLinkPortByName(trunk->getProperty("sourcePort"));
    if (trunk->getProperty("target") == name)
        return host->getLinkPortByName(trunk->getProperty("targetPort"));
    return nullptr;
}

namespace {

void setRole(CGLinkPort* port, const PortRole& role)
{
    if (!port)
        return;
    // A role without a type or with a negative order number leaves that property unwritten; order
    // number 0 is valid and is stored.
    if (role.commType != CommType::None)
        port->addStringProperty("commType", role.commType == CommType::Server ? "server" : "client");
    if (role.orderNum >= 0)
        port->addStringProperty("orderNum", std::to_string(role.orderNum));
}

} // namespace

void RoutingTableCalculator::generateStartOrder()
{
    std::vector<int> bootPath;
    for (int position = 0; position < m_application.bootPathCount(); ++position)
        bootPath.push_back(m_application.bootPath(position));
    // Entry i belongs to link i of the graph, which lets the loop pair it with entry i of
    // m_trunkOfLink.
    const std::vector<LinkRoles> roles = computeStartOrder(*m_graph, bootPath);
    for (std::size_t link = 0; link < roles.size(); ++link) {
        const Trunk* trunk = m_trunkOfLink[link];
        const Node* source = m_application.getNodeById(m_graph->links()[link].source);
        const Node* target = m_application.getNodeById(m_graph->links()[link].target);
        setRole(portOfNode(source, source, trunk), roles[link].source);
        setRole(portOfNode(target, target, trunk), roles[link].target);
    }
}

void RoutingTableCalculator::calculateRouteTable()
{
    const RoutingTables tables(*m_graph);
    // Checked before the loop below stores its first table, so an unreachable pair ends the run
    // with no routing table set here.
    if (const auto& pair = tables.unreachable()) {
        const Node* from = m_application.getNodeById(pair->from);
        throw FatalError(FatalError::StandardError,
                         from->place() + ": error: Node " + shown(from->getProperty("name"))
                             + " can`t reach node "
                             + shown(m_application.getNodeById(pair->to)->getProperty("name"))
                             + "\n");
    }
    for (const auto& node : m_application.nodes()) {
        Node* host = routingHost(node.get());
        // A node's first hops use only its own few links: each port is looked up once.
        std::unordered_map<int, CGLinkPort*> portOfLink;
        std::vector<CGLinkPort*> table;
        table.reserve(m_application.nodeCount());
        for (int destination = 0; destination < m_application.nodeCount(); ++destination) {
            const int link = tables.firstHopLink(node->id(), destination);
            // The position in the table is the destination id, so a destination without a first
            // hop still takes a null slot; leaving it out would shift the later entries.
            if (link < 0) {
                table.push_back(nullptr);
                continue;
            }
            auto found = portOfLink.find(link);
            // This tests for the key, not for a non-null port, so a port that was not found is
            // remembered as null and not looked up again.
            if (found == portOfLink.end())
                found = portOfLink
                            .emplace(link, portOfNode(node.get(), host, m_trunkOfLink[link]))
                            .first;
            table.push_back(found->second);
        }
        host->setRoutingTable(std::move(table));
    }
}

namespace {

CGLinkPort* linkPortOf(const ApplicationParser& application, const std::string& nodeName,
                       const std::string& portName)
{
    const Node* node = application.getNodeByName(nodeName);
    return node ? node->getLinkPortByName(portName) : nullptr;
}

void setHost(CGLinkPort* port, const std::string& host)
{
    CGLinkPortStructure* structure = port->structures().first();
    if (structure)
        structure->addProperty("host", new CGFieldProperty(structure, "value", host, "string"));
}

void rewriteTcpLink(const ApplicationParser& application, const Trunk& trunk)
{
    CGLinkPort* server = linkPortOf(application, trunk.getProperty("source"),
                                    trunk.getProperty("sourcePort"));
    CGLinkPort* client = linkPortOf(application, trunk.getProperty("target"),
                                    trunk.getProperty("targetPort"));
    if (!server || !client)
        return;
    // The trunk's source may be the client. With source A as client and target B as server, the
    // swap makes B's port the one whose host and port number are passed on.
    if (server->getProperty("commType") == "client")
        std::swap(server, client);
    const CGLinkPortStructure* driverStructure = server->deviceDriver()->structures().first();
    // The host comes from the serving port's device driver, not from the port itself; without a
    // driver structure it is an empty string, which is still written to the ports.
    const std::string host = driverStructure ? driverStructure->getProperty("host") : std::string();
    const CGLinkPortStructure* serverStructure = server->structures().first();
    if (CGLinkPortStructure* clientStructure = client->structures().first()) {
        if (serverStructure)
            clientStructure->setProperty("portNumber", serverStructure->getProperty("portNumber"));
        setHost(client, host);
    }
    setHost(server, host);
}

} // namespace

void tcpLinkRedefinition(const ApplicationParser& application)
{
    const TrunkList& trunks = application.getTrunks();
    for (const auto& node : application.nodes()) {
        for (const CGDeviceDriver* driver : node->deviceDriversWithCores()) {
            for (const auto& port : driver->getLinkPorts()) {
                if (port->getType() != "tcp" || port->getProperty("commType") != "client")
                    continue;
                // The client port can stand at either end of its trunk, so both are tried; a port
                // on no trunk is left as it is.
                const Trunk* trunk = trunks.getTrunkByPort(node.get(), port.get(), "source");
                if (!trunk)
                    trunk = trunks.getTrunkByPort(node.get(), port.get(), "target");
                if (trunk)
                    rewriteTcpLink(application, *trunk);
            }
        }
    }
}
