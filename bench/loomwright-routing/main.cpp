// Times the boot path, the start order and the routing tables of the net
// links on chain, ring, star, grid and full-mesh systems of 10 to 1,000 nodes,
// and prints the peak memory of the process. Doubling the nodes of a sparse system should
// cost about four times as much (N searches over N nodes).
//
// Usage: loomwright-routing-bench [largest node count, default 1000]

#include "routing/BootPath.h"
#include "routing/RoutingTables.h"
#include "routing/StartOrder.h"
#include "SyntheticSystem.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace loomwright::routing;

namespace {

struct Topology {
    const char *name;
    std::function<SyntheticSystem::Links(int nodeCount)> pairs;
};

std::vector<Link> bidirectional(const SyntheticSystem::Links &pairs)
{
    std::vector<Link> links;
    links.reserve(pairs.size());
    for (const auto &[a, b] : pairs)
        links.push_back({a, b, LinkKind::Bidirectional});
    return links;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void measure(const Topology &topology, int requested)
{
    const SyntheticSystem::Links pairs = topology.pairs(requested);
    const std::vector<Link> links = bidirectional(pairs);
    const int nodeCount = SyntheticSystem::nodeCount(pairs);

    const auto start = std::chrono::steady_clock::now();
    const LinkGraph graph(nodeCount, links);
    const double graphTime = millisecondsSince(start);

    const auto bootPathStart = std::chrono::steady_clock::now();
    const std::vector<int> bootPath = computeBootPath(graph);
    const double bootPathTime = millisecondsSince(bootPathStart);

    const auto startOrderStart = std::chrono::steady_clock::now();
    const std::vector<LinkRoles> roles = computeStartOrder(graph, bootPath);
    const double startOrderTime = millisecondsSince(startOrderStart);

    const auto routingStart = std::chrono::steady_clock::now();
    const RoutingTables tables(graph);
    const double routingTime = millisecondsSince(routingStart);

    std::printf("%-9s %5d nodes %7zu links  graph %7.2f ms  boot path %6.2f ms  start order %6.2f ms  "
                "routing %8.2f ms  %s  peak %ld kB\n",
                topology.name, nodeCount, links.size(), graphTime, bootPathTime, startOrderTime, routingTime,
                tables.unreachable() ? "unreachable" : "complete   ", peakKilobytes());
}

} // namespace

int main(int argc, char **argv)
{
    const int largest = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (largest < 10) {
        std::fprintf(stderr, "usage: %s [largest node count >= 10]\n", argv[0]);
        return 1;
    }
    const Topology topologies[] = {
        {"chain", SyntheticSystem::chain}, {"ring", SyntheticSystem::ring}, {"star", SyntheticSystem::star},
        {"grid", SyntheticSystem::grid},   {"full mesh", SyntheticSystem::mesh},
    };
    for (const Topology &topology : topologies) {
        for (int n = 10; n <= largest; n *= 2)
            measure(topology, n);
        measure(topology, largest);
    }
    return 0;
}
