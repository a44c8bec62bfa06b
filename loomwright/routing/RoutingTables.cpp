#include "routing/RoutingTables.h"

#include <utility>

namespace loomwright::routing {

namespace {

constexpr int noRoute = -1;

// Hop counts from every node to the destination, following the links
// backwards from it; noRoute for nodes that cannot reach it.
void hopsTowards(const LinkGraph &graph, int destination, std::vector<int> &hops, std::vector<int> &queue)
{
    const std::size_t nodeCount = static_cast<std::size_t>(graph.nodeCount());
    hops.assign(nodeCount, noRoute);
    queue.clear();
    hops[destination] = 0;
    queue.push_back(destination);
    // Once every node has its count nothing can change any more, which keeps
    // densely linked systems cheap.
    for (std::size_t head = 0; head < queue.size() && queue.size() < nodeCount; ++head) {
        const int node = queue[head];
        for (const Step &step : graph.stepsInto(node)) {
            if (hops[step.node] == noRoute) {
                hops[step.node] = hops[node] + 1;
                queue.push_back(step.node);
            }
        }
    }
}

} // namespace

RoutingTables::RoutingTables(const LinkGraph &graph)
    : links_(graph.links()), nodeCount_(graph.nodeCount()),
      firstHop_(static_cast<std::size_t>(nodeCount_) * static_cast<std::size_t>(nodeCount_), noRoute)
{
    std::vector<int> hops;
    std::vector<int> queue;
    queue.reserve(nodeCount_);
    for (int destination = 0; destination < nodeCount_; ++destination) {
        hopsTowards(graph, destination, hops, queue);
        routeTowards(graph, destination, hops);
    }
}

void RoutingTables::routeTowards(const LinkGraph &graph, int destination, const std::vector<int> &hopsToDestination)
{
    for (int from = 0; from < nodeCount_; ++from) {
        const int hops = hopsToDestination[from];
        if (hops == 0)
            continue;
        if (hops == noRoute) {
            noteUnreachable(from, destination);
            continue;
        }
        // A neighbour is reached over its direct link, the only way out that
        // is one hop long.
        if (hops == 1) {
            firstHop_[index(from, destination)] = graph.linkFromTo(from, destination);
            continue;
        }
        // Neighbours come by ascending id: the first one a hop nearer wins.
        for (const Step &step : graph.stepsFrom(from)) {
            if (hopsToDestination[step.node] == hops - 1) {
                firstHop_[index(from, destination)] = step.link;
                break;
            }
        }
    }
}

void RoutingTables::noteUnreachable(int from, int to)
{
    if (!unreachable_ || std::make_pair(from, to) < std::make_pair(unreachable_->from, unreachable_->to))
        unreachable_ = UnreachablePair{from, to};
}

int RoutingTables::nextNode(int from, int to) const
{
    const int link = firstHopLink(from, to);
    if (link == noRoute)
        return noRoute;
    const Link &first = links_[link];
    return first.source == from ? first.target : first.source;
}

} // namespace loomwright::routing
