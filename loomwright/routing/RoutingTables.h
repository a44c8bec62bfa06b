#pragma once

#include "routing/LinkGraph.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace loomwright::routing {

// A pair of nodes with no route from the first to the second.
struct UnreachablePair {
    int from = 0;
    int to = 0;
};

// The routing table of every node: for each destination, the link over which
// traffic leaves the node on a route with the fewest hops, links followed only
// in their allowed directions. Among the first hops of equally short routes
// the one towards the neighbour with the lowest node id is taken, so a direct
// link to a neighbour is always its own route.
//
// Computed with one breadth-first search per destination over the links
// followed backwards: O(N * (N + L)) time and O(N * N) memory for N nodes and
// L links.
class RoutingTables {
public:
    // The graph is read only while the tables are computed.
    explicit RoutingTables(const LinkGraph &graph);

    // The first pair, in ascending order of source node and then of
    // destination, for which there is no route; none when every node reaches
    // every other.
    const std::optional<UnreachablePair> &unreachable() const { return unreachable_; }

    // The index of the link of the first hop from one node towards another;
    // -1 when the two are the same node or there is no route.
    int firstHopLink(int from, int to) const { return firstHop_[index(from, to)]; }

    // The neighbour that the first hop leads to; -1 when the two are the same
    // node or there is no route.
    int nextNode(int from, int to) const;

private:
    std::size_t index(int from, int to) const
    {
        return static_cast<std::size_t>(from) * static_cast<std::size_t>(nodeCount_) + static_cast<std::size_t>(to);
    }
    void routeTowards(const LinkGraph &graph, int destination, const std::vector<int> &hopsToDestination);
    void noteUnreachable(int from, int to);

    std::vector<Link> links_;
    int nodeCount_;
    std::vector<std::int32_t> firstHop_;
    std::optional<UnreachablePair> unreachable_;
};

} // namespace loomwright::routing
