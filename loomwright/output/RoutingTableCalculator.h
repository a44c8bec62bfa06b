#pragma once

#include "routing/LinkGraph.h"

#include <memory>
#include <vector>

class ApplicationParser;
class CGLinkPort;
class Node;
class Trunk;

// The start order of the net links and the routing table of every processing
// node, computed on the loader's link matrix through the routing library.
//
// The constructor gives every link port its `commType` ("server" or "client") and
// `orderNum`; `calculateRouteTable` hands every node its routing table: per
// destination id, the node's own link port of the first hop on a route with the
// fewest hops (null for the node itself). A node that cannot reach another ends
// the run with "Error: Node <from> can`t reach node <to>".
class RoutingTableCalculator
{
public:
    explicit RoutingTableCalculator(const ApplicationParser& application);

    void calculateRouteTable();

private:
    void buildGraph();
    void generateStartOrder();
    // The link port, looked up on `host`, at the end of `trunk` that names `node`.
    CGLinkPort* portOfNode(const Node* node, const Node* host, const Trunk* trunk) const;

    const ApplicationParser& m_application;
    std::vector<const Trunk*> m_trunkOfLink;
    std::unique_ptr<loomwright::routing::LinkGraph> m_graph;
};

// Both ends of every TCP link learn the serving end's host; the client end learns
// the serving end's port number.
void tcpLinkRedefinition(const ApplicationParser& application);
