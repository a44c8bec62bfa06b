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

// A graph, the boot path and the roles of every link's ends, in link order.
struct StartOrderCase {
    const char *name;
    int nodeCount;
    std::vector<Link> links;
    std::vector<int> bootPath;
    std::vector<LinkRoles> roles;
};

class StartOrderTest : public testing::TestWithParam<StartOrderCase> {};

TEST_P(StartOrderTest, GivesEveryLinkEndItsRole)
{
    const StartOrderCase &c = GetParam();
    const auto roles = computeStartOrder(LinkGraph(c.nodeCount, c.links), c.bootPath);
    ASSERT_EQ(roles.size(), c.roles.size());
    for (size_t i = 0; i < roles.size(); ++i) {
        EXPECT_EQ(roles[i].source, c.roles[i].source) << "source of link " << i;
        EXPECT_EQ(roles[i].target, c.roles[i].target) << "target of link " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartOrderTest,
    testing::Values(
        // Node 0's port serves node 1's port towards 0; node 1's port towards 2
        // serves node 2's port.
        StartOrderCase{"ChainOfThreeNodes", 3, {{0, 1, both}, {1, 2, both}}, {0, 1, 2},
                       {{server(1), client(0)}, {server(2), client(1)}}},
        // The TCP rewrite gives the client end the server end's port number: the
        // client is node 1's end, written here as the link's source.
        StartOrderCase{"TheLaterNodeOfATcpLinkIsTheClient", 2, {{1, 0, both}}, {0, 1},
                       {{client(0), server(1)}}},
        StartOrderCase{"AllLinksOfTheFirstBootNodeServe", 3, {{1, 0, both}, {2, 0, both}, {1, 2, both}},
                       {0, 1, 2}, {{client(0), server(1)}, {client(0), server(2)}, {server(2), client(1)}}},
        // 0 <-> 1, 1 -> 2, 2 -> 0.
        StartOrderCase{"AUnidirectionalTargetIsAClientWithItsOwnNodeId", 3,
                       {{0, 1, both}, {1, 2, LinkKind::Unidirectional}, {2, 0, LinkKind::Unidirectional}},
                       {0, 1, 2}, {{server(1), client(0)}, {server(2), client(2)}, {server(0), client(0)}}},
        StartOrderCase{"OtherKindsAreMetFromTheSourceOnlyWithoutTheClientRule", 2,
                       {{1, 0, LinkKind::Other}}, {0, 1}, {{server(0), unset}}},
        StartOrderCase{"NodesOffTheBootPathLeaveTheirLinksUnset", 3, {{0, 1, both}, {1, 2, both}}, {},
                       {{unset, unset}, {unset, unset}}}),
    [](const testing::TestParamInfo<StartOrderCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace loomwright::routing
