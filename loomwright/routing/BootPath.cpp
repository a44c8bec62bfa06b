/*
 * Walks the link graph depth first from node 0 with an explicit stack and records each node when
 * it is first reached.
 */
#include "routing/BootPath.h"

#include <cstddef>
#include <utility>

namespace loomwright::routing {

std::vector<int> computeBootPath(const LinkGraph &graph)
{
    std::vector<int> path;
    if (graph.nodeCount() == 0)
        return path;
    std::vector<bool> visited(graph.nodeCount(), false);
    // Each entry: a node on the current walk and the index of its next step.
    std::vector<std::pair<int, std::size_t>> walk;
    visited[0] = true;
    path.push_back(0);
    walk.emplace_back(0, 0);
    while (!walk.empty()) {
        auto &[node, nextStep] = walk.back();
        const std::vector<Step> &steps = graph.stepsFrom(node);
        if (nextStep == steps.size()) {
            walk.pop_back();
            continue;
        }
        // The index moves on before the push below, because emplace_back may reallocate the stack
        // and leave node and nextStep dangling.
        const int next = steps[nextStep++].node;
        if (!visited[next]) {
            visited[next] = true;
            path.push_back(next);
            walk.emplace_back(next, 0);
        }
    }
    return path;
}

} // namespace loomwright::routing
