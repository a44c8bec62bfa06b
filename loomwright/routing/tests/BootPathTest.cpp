/*
 * Checks the boot path on small graphs with known walks, on a very long chain and on a graph
 * without nodes.
 */
#include "routing/BootPath.h"

#include <gtest/gtest.h>

namespace loomwright::routing {
namespace {

using Path = std::vector<int>;

TEST(BootPathTest, DepthFirstWithNeighboursByAscendingId)
{
    // 0 - 2 - 1 and 0 - 3: the walk goes down 2 and 1 before it comes to 3.
    const LinkGraph graph(4, {{0, 3, LinkKind::Bidirectional},
                              {0, 2, LinkKind::Bidirectional},
                              {2, 1, LinkKind::Bidirectional}});
    EXPECT_EQ(computeBootPath(graph), (Path{0, 2, 1, 3}));
}

TEST(BootPathTest, OneWayLinksAreFollowedFromTheirSourceOnly)
{
    // A unidirectional link from 1 to 0 leaves node 1 off the path.
    EXPECT_EQ(computeBootPath(LinkGraph(2, {{1, 0, LinkKind::Unidirectional}})), (Path{0}));
    // The same pair with the link turned round does reach node 1, so the direction decides and not
    // the kind alone.
    EXPECT_EQ(computeBootPath(LinkGraph(2, {{0, 1, LinkKind::Unidirectional}})), (Path{0, 1}));
}

TEST(BootPathTest, ALongChainDoesNotExhaustTheStack)
{
    // A walk that recursed once per node would be 200000 calls deep here.
    const int nodeCount = 200000;
    std::vector<Link> links;
    for (int node = 0; node + 1 < nodeCount; ++node)
        links.push_back({node, node + 1, LinkKind::Bidirectional});
    const Path path = computeBootPath(LinkGraph(nodeCount, links));
    ASSERT_EQ(path.size(), static_cast<std::size_t>(nodeCount));
    // In a chain the last node reached must be the far end, here 199999.
    EXPECT_EQ(path.back(), nodeCount - 1);
}

TEST(BootPathTest, NoNodesNoPath)
{
    EXPECT_TRUE(computeBootPath(LinkGraph(0, {})).empty());
}

} // namespace
} // namespace loomwright::routing
