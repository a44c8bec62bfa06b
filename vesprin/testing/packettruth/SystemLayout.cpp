#include "packettruth/SystemLayout.h"

#include "packettruth/DrawRandom.h"

#include <algorithm>
#include <deque>

const char* SystemLayout::name(Topology topology)
{
    static const char* const names[topologyCount] = {"chain", "star", "ring", "mesh"};
    return names[topology];
}

// Chain 0-1-2-..., star around node 0, ring, or a random connected mesh with a few
// links beyond a spanning tree.
SystemLayout::SystemLayout(Topology topology, int n, DrawRandom& random)
    : links(n)
{
    for (int i = 1; i < n; ++i) {
        switch (topology) {
        case Chain:
        case Ring:
            link(i - 1, i);
            break;
        case Star:
            link(0, i);
            break;
        case Mesh:
            link(random.integer(0, i - 1), i);
        }
    }
    if (topology == Ring && n > 2)
        link(n - 1, 0);
    if (topology == Mesh) {
        for (int extra = random.integer(0, n); extra > 0; --extra)
            link(random.integer(0, n - 1), random.integer(0, n - 1));
    }
}

void SystemLayout::link(int a, int b)
{
    if (a == b || std::find(links[a].begin(), links[a].end(), b) != links[a].end())
        return;
    links[a].push_back(b);
    links[b].push_back(a);
}

std::vector<int> SystemLayout::route(int from, int to, DrawRandom& random) const
{
    std::vector<int> previous(links.size(), -1);
    std::vector<bool> seen(links.size(), false);
    std::deque<int> queue{from};
    seen[from] = true;
    while (!queue.empty() && !seen[to]) {
        const int node = queue.front();
        queue.pop_front();
        for (int neighbour : random.shuffled(links[node])) {
            if (!seen[neighbour]) {
                seen[neighbour] = true;
                previous[neighbour] = node;
                queue.push_back(neighbour);
            }
        }
    }
    std::vector<int> route;
    for (int node = to; node != -1; node = previous[node])
        route.push_back(node);
    std::reverse(route.begin(), route.end());
    return route;
}

std::vector<int> SystemLayout::anyRoute(DrawRandom& random) const
{
    const int n = static_cast<int>(links.size());
    const int sender = random.integer(0, n - 1);
    const int receiver = (sender + random.integer(1, n - 1)) % n;
    return route(sender, receiver, random);
}

std::vector<int> SystemLayout::nearRoute(DrawRandom& random) const
{
    const int sender = random.integer(0, static_cast<int>(links.size()) - 1);
    const std::vector<int>& near = links[sender];
    int receiver = near[random.integer(0, static_cast<int>(near.size()) - 1)];
    if (random.chance(0.4)) {
        const std::vector<int>& further = links[receiver];
        const int next = further[random.integer(0, static_cast<int>(further.size()) - 1)];
        receiver = next != sender ? next : receiver;
    }
    return route(sender, receiver, random);
}
