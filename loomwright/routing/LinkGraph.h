#pragma once

#include <string>
#include <vector>

namespace loomwright::routing {

// How a net link may be used.
enum class LinkKind {
    Bidirectional,  // "bidirectional": both directions
    Unidirectional, // "unidirectional": from source to target only
    Other,          // any other kind text: from source to target only, but
                    // without the start-order rule of unidirectional links
};

// The kind of a net link as the system description spells it.
LinkKind linkKindFromText(const std::string &kind);

// One net link between two processing nodes, named by their node ids.
struct Link {
    int source = 0;
    int target = 0;
    LinkKind kind = LinkKind::Bidirectional;
};

// One way out of (or into) a node: the node at the other end and the index of
// the link in the graph's link list.
struct Step {
    int node = 0;
    int link = 0;
};

// The processing nodes 0 .. N-1 and the net links between them, with the
// directions in which each link may be followed. Two nodes are joined by at
// most one link, as the system loader guarantees.
class LinkGraph {
public:
    // Throws std::invalid_argument for a node id out of range, a link from a
    // node to itself, or a second link between the same two nodes.
    LinkGraph(int nodeCount, std::vector<Link> links);

    int nodeCount() const { return nodeCount_; }
    const std::vector<Link> &links() const { return links_; }

    // The links that may be followed out of a node, by ascending id of the
    // node they lead to.
    const std::vector<Step> &stepsFrom(int node) const { return stepsFrom_[node]; }
    // The links that may be followed into a node, by ascending id of the node
    // they come from.
    const std::vector<Step> &stepsInto(int node) const { return stepsInto_[node]; }

    // The index of the link that may be followed from one node to the other,
    // or -1 when there is none.
    int linkFromTo(int from, int to) const;

private:
    void addStep(int from, int to, int link);
    void checkLink(const Link &link) const;
    void checkSingleLinkPerPair() const;

    int nodeCount_;
    std::vector<Link> links_;
    std::vector<std::vector<Step>> stepsFrom_;
    std::vector<std::vector<Step>> stepsInto_;
};

} // namespace loomwright::routing
