/*
 * Computes boot path, start order and routing tables straight from an N by N matrix of link
 * indexes, by plain recursion and full scans. The constructor fills the matrix, and bootPath and
 * startOrder read it. routingTables then overwrites entries between nodes that are not neighbours,
 * so it has to be called after the other two. Its search runs on a working copy from which links
 * are taken out and put back.
 */
#include "LiteralRouteSearch.h"

namespace loomwright::routing::testing {

LiteralRouteSearch::LiteralRouteSearch(int nodeCount, const std::vector<Link> &links)
    : nodeCount_(nodeCount), links_(links), matrix_(nodeCount, std::vector<int>(nodeCount, none))
{
    for (int index = 0; index < static_cast<int>(links.size()); ++index) {
        const Link &link = links[index];
        // There is one cell per direction, so a second link between the same nodes would replace
        // the first.
        matrix_[link.source][link.target] = index;
        if (link.kind == LinkKind::Bidirectional)
            matrix_[link.target][link.source] = index;
    }
}

std::vector<int> LiteralRouteSearch::bootPath()
{
    std::vector<bool> visited(nodeCount_, false);
    std::vector<int> path;
    if (nodeCount_ > 0)
        visitForBootPath(0, visited, path);
    return path;
}

void LiteralRouteSearch::visitForBootPath(int node, std::vector<bool> &visited, std::vector<int> &path) const
{
    visited[node] = true;
    path.push_back(node);
    for (int next = 0; next < nodeCount_; ++next) {
        if (!visited[next] && matrix_[node][next] != none)
            visitForBootPath(next, visited, path);
    }
}

std::vector<LinkRoles> LiteralRouteSearch::startOrder(const std::vector<int> &bootPath) const
{
    std::vector<LinkRoles> roles(links_.size());
    const int count = static_cast<int>(bootPath.size());
    for (int p = 0; p < count; ++p) {
        const int x = bootPath[p];
        // Both loops run over the boot path, so a link to a node that is not on the path gets no
        // role.
        for (int q = 0; q < count; ++q) {
            const int t = matrix_[bootPath[p]][bootPath[q]];
            if (t == none)
                continue;
            PortRole *a;
            PortRole *b;
            if (links_[t].source == x) {
                a = &roles[t].source;
                b = &roles[t].target;
            } else {
                a = &roles[t].target;
                b = &roles[t].source;
            }
            if (p == 0) {
                a->commType = CommType::Server;
            } else {
                if (b->commType == CommType::Server)
                    a->commType = CommType::Client;
                if (a->commType == CommType::None)
                    a->commType = CommType::Server;
            }
            if (links_[t].kind == LinkKind::Unidirectional) {
                b->commType = CommType::Client;
                b->orderNum = bootPath[q];
            }
            a->orderNum = bootPath[q];
        }
    }
    return roles;
}

// Returns the fewest hops between two nodes, or none. Only the outermost call, with first set,
// stores the first link. In a chain 0 - 1 - 2 from 0 to 2, neighbour 1 reports one hop, the link
// to 1 is stored for 2, and the result is 2.
int LiteralRouteSearch::visitNode(int from, int to, bool first)
{
    if (from == to)
        return 0;
    if (working_[from][to] != none)
        return 1;
    int best = none;
    int next = 0;
    for (int n = 0; n < nodeCount_; ++n) {
        const int t = working_[from][n];
        if (t == none)
            continue;
        // A two-way link has the same index in both cells. Both are cleared, so that the walk
        // below cannot return over the link it came by, and the recursion ends because links run
        // out.
        const bool back = working_[n][from] == t;
        working_[from][n] = none;
        if (back)
            working_[n][from] = none;
        const int d = visitNode(n, to, false);
        working_[from][n] = t;
        if (back)
            working_[n][from] = t;
        // The strict comparison keeps the earliest of equally short ways, which is the neighbour
        // with the lowest id.
        if (d != none && (best == none || d < best)) {
            best = d;
            if (first)
                next = n;
        }
    }
    // The entry for next is still its direct link, since searches for a neighbour return early and
    // store nothing.
    if (first && best != none)
        matrix_[from][to] = matrix_[from][next];
    return best == none ? none : best + 1;
}

LiteralRouteSearch::Tables LiteralRouteSearch::routingTables()
{
    Tables tables;
    working_ = matrix_;
    for (int x = 0; x < nodeCount_; ++x) {
        std::vector<int> table;
        for (int d = 0; d < nodeCount_; ++d) {
            const int h = visitNode(x, d, true);
            // Read after the search, which may just have stored this entry.
            const int t = matrix_[x][d];
            if (h == 0) {
                table.push_back(none);
            } else if (h == none) {
                // Source and destination both ascend, so this is the first pair without a route.
                // The unfinished row is dropped.
                tables.unreachable = UnreachablePair{x, d};
                return tables;
            } else {
                table.push_back(t);
            }
        }
        tables.firstHopLink.push_back(table);
    }
    return tables;
}

} // namespace loomwright::routing::testing
