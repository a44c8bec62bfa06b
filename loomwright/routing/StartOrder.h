#pragma once

#include "routing/LinkGraph.h"

#include <vector>

namespace loomwright::routing {

// Which end of a link serves and which connects as client.
enum class CommType { None, Server, Client };

// The start-order role of one end of a link (one link port).
struct PortRole {
    CommType commType = CommType::None;
    int orderNum = -1; // a node id; -1 while never set
};

// The roles of the two ends of one link.
struct LinkRoles {
    PortRole source;
    PortRole target;
};

// The start order of the links, one entry per link of the graph in the same
// order, given the boot path (the node ids in the order in which the
// connectivity walk from node 0 reached them).
//
// The links are taken node by node along the boot path, each node's links in
// any order, in the directions in which they may be followed. Of the two ends
// of a link met from node X, A is X's end and B the other:
// - on the first node of the boot path A serves; elsewhere A becomes a client
//   when B serves already, and a server when it has no role yet;
// - on a unidirectional link B becomes a client with its own node's id as
//   order number;
// - A's order number is the id of the node at B's end.
// So all links of the first boot-path node serve; of the two ends of any
// other bidirectional link, the end on the node met earlier serves and the
// other is its client.
std::vector<LinkRoles> computeStartOrder(const LinkGraph &graph, const std::vector<int> &bootPath);

} // namespace loomwright::routing
