/*
 * Checks routes over small graphs, written out by hand, against the first hops and next nodes
 * worked out for them. A LinkGraph is built from a node count and a link list, RoutingTables is
 * constructed from the graph, and the queries then read the finished tables. Link numbers in the
 * expectations are positions in that list, so reordering a list changes them.
 */
#include "routing/RoutingTables.h"

#include <gtest/gtest.h>

namespace loomwright::routing {
namespace {

constexpr LinkKind both = LinkKind::Bidirectional;
constexpr LinkKind oneWay = LinkKind::Unidirectional;

// Every node's table as the first-hop link per destination.
std::vector<std::vector<int>> tablesOf(const RoutingTables &tables, int nodeCount)
{
    std::vector<std::vector<int>> result(nodeCount);
    for (int from = 0; from < nodeCount; ++from)
        for (int to = 0; to < nodeCount; ++to)
            result[from].push_back(tables.firstHopLink(from, to));
    return result;
}

TEST(RoutingTablesTest, ChainOfThreeNodes)
{
    // Link 0 joins nodes 0 and 1, link 1 nodes 1 and 2.
    const LinkGraph graph(3, {{0, 1, both}, {1, 2, both}});
    const RoutingTables tables(graph);
    EXPECT_FALSE(tables.unreachable());
    // Rows are sources and columns destinations: node 0 reaches node 2 by link 0, and node 2
    // reaches node 0 by link 1.
    const std::vector<std::vector<int>> expected{{-1, 0, 0}, {0, -1, 1}, {1, 1, -1}};
    EXPECT_EQ(tablesOf(tables, 3), expected);
    EXPECT_EQ(tables.nextNode(0, 2), 1);
    EXPECT_EQ(tables.nextNode(2, 0), 1);
    EXPECT_EQ(tables.nextNode(1, 1), -1);
}

TEST(RoutingTablesTest, EquallyShortRoutesGoToTheLowerNeighbour)
{
    // A square 0-2-3-1-0; the link towards 2 is listed first.
    const LinkGraph graph(4, {{0, 2, both}, {2, 3, both}, {3, 1, both}, {1, 0, both}});
    const RoutingTables tables(graph);
    // Both routes from 0 to 3 take two hops. Node 1 wins over node 2 by its lower id, although its
    // link is number 3 and the other is number 0.
    EXPECT_EQ(tables.nextNode(0, 3), 1);
    EXPECT_EQ(tables.firstHopLink(0, 3), 3);
    EXPECT_EQ(tables.nextNode(3, 0), 1);
    EXPECT_EQ(tables.nextNode(1, 2), 0);
    EXPECT_EQ(tables.nextNode(2, 1), 0);
}

TEST(RoutingTablesTest, ADirectLinkIsAlwaysTheRouteToTheNeighbour)
{
    const LinkGraph graph(3, {{0, 1, both}, {1, 2, both}, {0, 2, both}});
    const RoutingTables tables(graph);
    // Going over node 1, the lower neighbour, would take two hops instead of one.
    EXPECT_EQ(tables.nextNode(0, 2), 2);
    EXPECT_EQ(tables.firstHopLink(0, 2), 2);
}

TEST(RoutingTablesTest, LinksAreFollowedOnlyInTheirDirection)
{
    // 0 <-> 1, 1 -> 2, 2 -> 0: from 0 to 2 over 1, from 2 to 1 over 0.
    const LinkGraph graph(3, {{0, 1, both}, {1, 2, oneWay}, {2, 0, LinkKind::Other}});
    const RoutingTables tables(graph);
    EXPECT_FALSE(tables.unreachable());
    EXPECT_EQ(tables.nextNode(0, 2), 1);
    EXPECT_EQ(tables.nextNode(2, 1), 0);
    EXPECT_EQ(tables.nextNode(1, 0), 0);
}

TEST(RoutingTablesTest, AOneWayLinkAloneLeavesTheTargetUnableToAnswer)
{
    const LinkGraph graph(2, {{0, 1, oneWay}});
    const RoutingTables tables(graph);
    // Asserted, not expected, because the next lines dereference the optional.
    ASSERT_TRUE(tables.unreachable());
    EXPECT_EQ(tables.unreachable()->from, 1);
    EXPECT_EQ(tables.unreachable()->to, 0);
    // The route that does exist stays in the table.
    EXPECT_EQ(tables.firstHopLink(0, 1), 0);
}

TEST(RoutingTablesTest, TheFirstUnreachablePairIsBySourceThenDestination)
{
    // Nodes 2 and 3 are cut off from each other and from 0 and 1.
    const LinkGraph graph(4, {{0, 1, both}});
    const RoutingTables tables(graph);
    ASSERT_TRUE(tables.unreachable());
    // Of the cut-off pairs, (0, 2) comes before (0, 3) and (1, 2).
    EXPECT_EQ(tables.unreachable()->from, 0);
    EXPECT_EQ(tables.unreachable()->to, 2);
}

TEST(RoutingTablesTest, ASingleNodeRoutesNowhere)
{
    const LinkGraph graph(1, {});
    const RoutingTables tables(graph);
    EXPECT_FALSE(tables.unreachable());
    EXPECT_EQ(tables.firstHopLink(0, 0), -1);
}

} // namespace
} // namespace loomwright::routing
