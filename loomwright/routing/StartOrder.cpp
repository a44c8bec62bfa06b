/*
 * Assigns roles to both ends of each link in one pass over the boot path, where roles given at
 * earlier nodes decide those given later.
 */
#include "routing/StartOrder.h"

namespace loomwright::routing {

std::vector<LinkRoles> computeStartOrder(const LinkGraph &graph, const std::vector<int> &bootPath)
{
    std::vector<LinkRoles> roles(graph.links().size());
    bool firstNode = true;
    for (int node : bootPath) {
        for (const Step &step : graph.stepsFrom(node)) {
            const Link &link = graph.links()[step.link];
            LinkRoles &linkRoles = roles[step.link];
            const bool fromSource = link.source == node;
            PortRole &own = fromSource ? linkRoles.source : linkRoles.target;
            PortRole &other = fromSource ? linkRoles.target : linkRoles.source;

            if (firstNode) {
                own.commType = CommType::Server;
            } else {
                // On a two-way link 0 - 1 with path 0, 1, node 0's end serves first, so node 1's
                // end becomes the client here.
                if (other.commType == CommType::Server)
                    own.commType = CommType::Client;
                if (own.commType == CommType::None)
                    own.commType = CommType::Server;
            }
            // One-way links are met from their source only. The target end of an Other link
            // therefore keeps None and -1.
            if (link.kind == LinkKind::Unidirectional) {
                other.commType = CommType::Client;
                other.orderNum = step.node;
            }
            own.orderNum = step.node;
        }
        firstNode = false;
    }
    return roles;
}

} // namespace loomwright::routing
