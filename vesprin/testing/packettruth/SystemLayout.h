#pragma once

#include <vector>

class DrawRandom;

// How the nodes of a drawn system link: a chain, a star, a ring or a random connected
// mesh, and the shortest routes over the links.
class SystemLayout
{
public:
    enum Topology { Chain, Star, Ring, Mesh };
    static constexpr int topologyCount = 4;
    static const char* name(Topology topology);

    SystemLayout(Topology topology, int nodes, DrawRandom& random);

    // The nodes linked to a node.
    const std::vector<int>& neighbours(int node) const { return links[node]; }
    // A shortest route between two nodes, ties broken at random.
    std::vector<int> route(int from, int to, DrawRandom& random) const;
    // A route between two random nodes.
    std::vector<int> anyRoute(DrawRandom& random) const;
    // A route from a random node to one of its neighbours or, at times, one beyond.
    std::vector<int> nearRoute(DrawRandom& random) const;

private:
    void link(int a, int b);

    std::vector<std::vector<int>> links;
};
