/*
 * Turns a list of links into two sorted adjacency lists per node, one for the ways out and one for
 * the ways in. The constructor checks each link, enters it in the lists, sorts them and then looks
 * for doubly joined pairs. Lookups by binary search rely on that sorting, and nothing here changes
 * the lists afterwards.
 */
#include "routing/LinkGraph.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace loomwright::routing {

LinkKind linkKindFromText(const std::string &kind)
{
    if (kind == "bidirectional")
        return LinkKind::Bidirectional;
    if (kind == "unidirectional")
        return LinkKind::Unidirectional;
    return LinkKind::Other;
}

namespace {

bool byNode(const Step &a, const Step &b)
{
    return a.node < b.node;
}

} // namespace

LinkGraph::LinkGraph(int nodeCount, std::vector<Link> links)
    : nodeCount_(nodeCount), links_(std::move(links))
{
    if (nodeCount_ < 0)
        throw std::invalid_argument("negative node count");
    stepsFrom_.resize(nodeCount_);
    stepsInto_.resize(nodeCount_);

    for (int index = 0; index < static_cast<int>(links_.size()); ++index) {
        const Link &link = links_[index];
        // The check has to come first, since addStep uses both ids as vector indexes without
        // testing them.
        checkLink(link);
        addStep(link.source, link.target, index);
        if (link.kind == LinkKind::Bidirectional)
            addStep(link.target, link.source, index);
    }
    for (auto &steps : stepsFrom_)
        std::sort(steps.begin(), steps.end(), byNode);
    for (auto &steps : stepsInto_)
        std::sort(steps.begin(), steps.end(), byNode);
    checkSingleLinkPerPair();
}

void LinkGraph::checkSingleLinkPerPair() const
{
    // Every link stands in the lists of both its nodes, whatever its
    // direction; a node listed twice in one node's list is joined twice.
    std::vector<int> joined;
    for (int node = 0; node < nodeCount_; ++node) {
        joined.clear();
        for (const Step &step : stepsFrom_[node])
            joined.push_back(step.node);
        // A two-way link already stands in stepsFrom_ of both its nodes; taking it from here as
        // well would report it as a duplicate of itself.
        for (const Step &step : stepsInto_[node])
            if (links_[step.link].kind != LinkKind::Bidirectional)
                joined.push_back(step.node);
        std::sort(joined.begin(), joined.end());
        const auto twice = std::adjacent_find(joined.begin(), joined.end());
        if (twice != joined.end())
            throw std::invalid_argument("more than one link between nodes " + std::to_string(node) + " and " +
                                        std::to_string(*twice));
    }
}

void LinkGraph::checkLink(const Link &link) const
{
    auto inRange = [this](int node) { return node >= 0 && node < nodeCount_; };
    if (!inRange(link.source) || !inRange(link.target))
        throw std::invalid_argument("link names a node id out of range");
    if (link.source == link.target)
        throw std::invalid_argument("link from node " + std::to_string(link.source) + " to itself");
}

void LinkGraph::addStep(int from, int to, int link)
{
    stepsFrom_[from].push_back({to, link});
    stepsInto_[to].push_back({from, link});
}

int LinkGraph::linkFromTo(int from, int to) const
{
    const std::vector<Step> &steps = stepsFrom_[from];
    // Only the node of the probe counts, as byNode ignores the link. When there is no such step
    // the search stops at the next higher id or at the end, so both are tested. The caller must
    // pass a valid from.
    auto found = std::lower_bound(steps.begin(), steps.end(), Step{to, 0}, byNode);
    return found != steps.end() && found->node == to ? found->link : -1;
}

} // namespace loomwright::routing
