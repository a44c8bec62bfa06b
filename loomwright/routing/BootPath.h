#pragma once

#include "routing/LinkGraph.h"

#include <vector>

namespace loomwright::routing {

// The boot path: the order in which the connectivity walk reaches the nodes,
// depth first from node 0 along the links in their allowed directions, the
// neighbours of each node by ascending id. Nodes that the walk does not reach
// are not on it. The walk keeps its own stack, so long chains cannot exhaust
// the call stack.
std::vector<int> computeBootPath(const LinkGraph &graph);

} // namespace loomwright::routing
