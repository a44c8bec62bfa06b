#include "routing/StartOrder.h"

#include <gtest/gtest.h>

#include <ostream>

namespace loomwright::routing {

bool operator==(const PortRole &a, const PortRole &b)
{
    return a.commType == b.commType && a.orderNum == b.orderNum;
}

std::ostream &operator<<(std::ostream &out, const PortRole &role)
{
    static const char *const names[] = {"none", "server", "client"};
    return out << names[static_cast<int>(role.commType)] << " " << role.orderNum;
}

namespace {

constexpr LinkKind both = LinkKind::Bidirectional;
const PortRole unset{};

PortRole server(int orderNum)
{
    return {CommType::Server, orderNum};
}

PortRole client(int orderNum)
{
    return {CommType::Client, orderNum};
}

TEST(StartOrderTest, ChainOfThreeNodes)
{
    const LinkGraph graph(3, {{0, 1, both}, {1, 2, both}});
    const auto roles = computeStartOrder(graph, {0, 1, 2});
    ASSERT_EQ(roles.size(), 2u);
    EXPECT_EQ(roles[0].source, server(1)); // node 0's port
    EXPECT_EQ(roles[0].target, client(0)); // node 1's port towards 0
    EXPECT_EQ(roles[1].source, server(2)); // node 1's port towards 2
    EXPECT_EQ(roles[1].target, client(1)); // node 2's port
}

TEST(StartOrderTest, TheLaterNodeOfATcpLinkIsTheClient)
{
    // The TCP rewrite gives the client end the server end's port number: the
    // client is node 1's end, written here as the link's source.
    const LinkGraph graph(2, {{1, 0, both}});
    const auto roles = computeStartOrder(graph, {0, 1});
    EXPECT_EQ(roles[0].source, client(0));
    EXPECT_EQ(roles[0].target, server(1));
}

TEST(StartOrderTest, AllLinksOfTheFirstBootNodeServe)
{
    const LinkGraph graph(3, {{1, 0, both}, {2, 0, both}, {1, 2, both}});
    const auto roles = computeStartOrder(graph, {0, 1, 2});
    EXPECT_EQ(roles[0].target, server(1));
    EXPECT_EQ(roles[1].target, server(2));
    EXPECT_EQ(roles[0].source, client(0));
    EXPECT_EQ(roles[1].source, client(0));
    EXPECT_EQ(roles[2].source, server(2));
    EXPECT_EQ(roles[2].target, client(1));
}

TEST(StartOrderTest, AUnidirectionalTargetIsAClientWithItsOwnNodeId)
{
    // 0 <-> 1, 1 -> 2, 2 -> 0.
    const LinkGraph graph(3, {{0, 1, both}, {1, 2, LinkKind::Unidirectional}, {2, 0, LinkKind::Unidirectional}});
    const auto roles = computeStartOrder(graph, {0, 1, 2});
    EXPECT_EQ(roles[0].source, server(1));
    EXPECT_EQ(roles[0].target, client(0));
    EXPECT_EQ(roles[1].source, server(2));
    EXPECT_EQ(roles[1].target, client(2));
    EXPECT_EQ(roles[2].source, server(0));
    EXPECT_EQ(roles[2].target, client(0));
}

TEST(StartOrderTest, OtherKindsAreMetFromTheSourceOnlyWithoutTheClientRule)
{
    const LinkGraph graph(2, {{1, 0, LinkKind::Other}, });
    const auto roles = computeStartOrder(graph, {0, 1});
    EXPECT_EQ(roles[0].source, server(0));
    EXPECT_EQ(roles[0].target, unset);
}

TEST(StartOrderTest, NodesOffTheBootPathLeaveTheirLinksUnset)
{
    const LinkGraph graph(3, {{0, 1, both}, {1, 2, both}});
    const auto roles = computeStartOrder(graph, {});
    EXPECT_EQ(roles[0].source, unset);
    EXPECT_EQ(roles[1].target, unset);
}

} // namespace
} // namespace loomwright::routing
