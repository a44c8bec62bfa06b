// Times the boot path, the start order and the routing tables of the net
// links on chain, ring, star, grid and full-mesh systems of 10 to 1,000 nodes,
// and prints the peak memory of the process. Doubling the nodes of a sparse system should
// cost about four times as much (N searches over N nodes).
//
// Usage: loomwright-routing-bench [largest node count, default 1000]

#include "routing/BootPath.h"
#include "routing/RoutingTables.h"
#include "routing/StartOrder.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace loomwright::routing;

namespace {

struct Topology {
    const char *name;
    std::function<std::vector<Link>(int nodeCount)> links;
};

std::vector<Link> chain(int n)
{
    std::vector<Link> links;
    for (int i = 0; i + 1 < n; ++i)
        links.push_back({i, i + 1, LinkKind::Bidirectional});
    return links;
}

std::vector<Link> ring(int n)
{
    std::vector<Link> links = chain(n);
    if (n > 2)
        links.push_back({n - 1, 0, LinkKind::Bidirectional});
    return links;
}

std::vector<Link> star(int n)
{
    std::vector<Link> links;
    for (int i = 1; i < n; ++i)
        links.push_back({0, i, LinkKind::Bidirectional});
    return links;
}

// The smallest square grid of at least n nodes (1,000 gives 32 x 32).
std::vector<Link> grid(int n)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    std::vector<Link> links;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const int node = row * side + column;
            if (column + 1 < side)
                links.push_back({node, node + 1, LinkKind::Bidirectional});
            if (row + 1 < side)
                links.push_back({node, node + side, LinkKind::Bidirectional});
        }
    }
    return links;
}

std::vector<Link> fullMesh(int n)
{
    std::vector<Link> links;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            links.push_back({a, b, LinkKind::Bidirectional});
    return links;
}

int nodesOf(const std::vector<Link> &links, int requested)
{
    int highest = 0;
    for (const Link &link : links)
        highest = std::max({highest, link.source, link.target});
    return links.empty() ? requested : highest + 1;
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
    const std::vector<Link> links = topology.links(requested);
    const int nodeCount = nodesOf(links, requested);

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
        {"chain", chain}, {"ring", ring}, {"star", star}, {"grid", grid}, {"full mesh", fullMesh},
    };
    for (const Topology &topology : topologies) {
        for (int n = 10; n <= largest; n *= 2)
            measure(topology, n);
        measure(topology, largest);
    }
    return 0;
}
