/*
 * Checks how link kinds are read from text, which directions each kind opens, the sorting of the
 * steps and the links that the constructor refuses.
 */
#include "routing/LinkGraph.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace loomwright::routing {
namespace {

TEST(LinkKindTest, SpellingsOfTheSystemDescription)
{
    EXPECT_EQ(linkKindFromText("bidirectional"), LinkKind::Bidirectional);
    EXPECT_EQ(linkKindFromText("unidirectional"), LinkKind::Unidirectional);
    EXPECT_EQ(linkKindFromText(""), LinkKind::Other);
    // The comparison is exact, so a capital letter is enough to make the kind Other.
    EXPECT_EQ(linkKindFromText("Bidirectional"), LinkKind::Other);
}

TEST(LinkGraphTest, DirectionsFollowTheKind)
{
    const LinkGraph graph(3, {{0, 1, LinkKind::Bidirectional},
                              {1, 2, LinkKind::Unidirectional},
                              {2, 0, LinkKind::Other}});
    EXPECT_EQ(graph.linkFromTo(0, 1), 0);
    EXPECT_EQ(graph.linkFromTo(1, 0), 0);
    EXPECT_EQ(graph.linkFromTo(1, 2), 1);
    EXPECT_EQ(graph.linkFromTo(2, 1), -1);
    EXPECT_EQ(graph.linkFromTo(2, 0), 2);
    EXPECT_EQ(graph.linkFromTo(0, 2), -1);
    // No link may join a node to itself, so the lookup finds nothing and gives -1.
    EXPECT_EQ(graph.linkFromTo(0, 0), -1);
}

TEST(LinkGraphTest, StepsComeByAscendingNodeId)
{
    // The links are listed out of order, so the ascending steps can only come from sorting. Node 1
    // comes first although its link has index 2.
    const LinkGraph graph(4, {{0, 3, LinkKind::Bidirectional},
                              {2, 0, LinkKind::Bidirectional},
                              {0, 1, LinkKind::Bidirectional}});
    const auto &steps = graph.stepsFrom(0);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].node, 1);
    EXPECT_EQ(steps[0].link, 2);
    EXPECT_EQ(steps[1].node, 2);
    EXPECT_EQ(steps[2].node, 3);
    // Two-way links also stand in the list of ways in, whichever end was named as source.
    ASSERT_EQ(graph.stepsInto(0).size(), 3u);
    EXPECT_EQ(graph.stepsInto(0)[0].node, 1);
}

TEST(LinkGraphTest, RefusesLinksTheLoaderWouldRefuse)
{
    struct Case {
        const char *what;
        int nodeCount;
        std::vector<Link> links;
    };
    // The last case has an unjoined node 0, so the duplicate is found only at node 1, which lists
    // node 2 twice: once through the two-way link and once through its own one-way link.
    const Case cases[] = {
        {"node out of range", 2, {{0, 2, LinkKind::Bidirectional}}},
        {"negative node", 2, {{-1, 1, LinkKind::Bidirectional}}},
        {"link to itself", 2, {{1, 1, LinkKind::Bidirectional}}},
        {"second link, same direction", 2, {{0, 1, LinkKind::Unidirectional}, {0, 1, LinkKind::Unidirectional}}},
        {"second link, other direction", 2, {{0, 1, LinkKind::Unidirectional}, {1, 0, LinkKind::Unidirectional}}},
        {"one-way link beside a two-way one", 3, {{2, 1, LinkKind::Bidirectional}, {1, 2, LinkKind::Other}}},
    };
    for (const Case &c : cases)
        EXPECT_THROW(LinkGraph(c.nodeCount, c.links), std::invalid_argument) << c.what;
}

} // namespace
} // namespace loomwright::routing
