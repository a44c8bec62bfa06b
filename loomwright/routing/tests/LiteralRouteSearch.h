#pragma once

#include "routing/LinkGraph.h"
#include "routing/RoutingTables.h"
#include "routing/StartOrder.h"

#include <optional>
#include <vector>

namespace loomwright::routing::testing {

// The generator's original computations, transcribed step by step over a link
// matrix: the connectivity walk, the start order and the exhaustive route
// search, which follows every walk that uses no link twice. Its cost grows
// exponentially with the links that form cycles; the tests hold the real
// implementation against it on small systems.
class LiteralRouteSearch {
public:
    LiteralRouteSearch(int nodeCount, const std::vector<Link> &links);

    // The depth-first walk from node 0, neighbours by ascending id.
    std::vector<int> bootPath();

    // The start order on the matrix as loaded; call it before routingTables,
    // which rewrites the matrix.
    std::vector<LinkRoles> startOrder(const std::vector<int> &bootPath) const;

    struct Tables {
        std::vector<std::vector<int>> firstHopLink; // [from][to], -1 for the node itself
        std::optional<UnreachablePair> unreachable; // where the search gave up
    };
    Tables routingTables();

private:
    static constexpr int none = -1;

    void visitForBootPath(int node, std::vector<bool> &visited, std::vector<int> &path) const;
    int visitNode(int from, int to, bool first);

    int nodeCount_;
    std::vector<Link> links_;
    std::vector<std::vector<int>> matrix_;  // [s][t]: link index, or none
    std::vector<std::vector<int>> working_; // the copy the hop search takes links out of
};

} // namespace loomwright::routing::testing
