/*
 * Compares the boot path, start order and routing tables with those of a slower, exhaustive search
 * on 3000 small random systems. Each round builds one list of links and hands it to both sides, so
 * link indexes mean the same in both results. The expected values are computed first, then the
 * graph and what is derived from it. Rounds with an unreachable pair compare just that pair, the
 * others every table entry.
 */
#include "LiteralRouteSearch.h"

#include "routing/BootPath.h"
#include "routing/RoutingTables.h"
#include "routing/StartOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

namespace loomwright::routing {
namespace {

// A random system of 1 to 7 nodes in which every pair of nodes is left
// unjoined or joined by a bidirectional, a unidirectional or an other-kind
// link in a random direction.
std::vector<Link> randomLinks(std::mt19937 &random, int nodeCount)
{
    std::vector<Link> links;
    std::uniform_int_distribution<int> choice(0, 5);
    for (int a = 0; a < nodeCount; ++a) {
        for (int b = a + 1; b < nodeCount; ++b) {
            // Of the six values, 0 and 1 leave the pair unjoined, 2 and 5 give a bidirectional
            // link, 3 a unidirectional and 4 an other-kind one. Each pair is drawn once with a
            // below b, so the LinkGraph constructor accepts the result.
            const int c = choice(random);
            const bool reversed = (random() & 1u) != 0;
            const Link link{reversed ? b : a, reversed ? a : b,
                            c == 3 ? LinkKind::Unidirectional : c == 4 ? LinkKind::Other : LinkKind::Bidirectional};
            if (c >= 2)
                links.push_back(link);
        }
    }
    // Shuffling keeps link indexes from following node order, so code that mixed up the two would
    // show.
    std::shuffle(links.begin(), links.end(), random);
    return links;
}

std::string describe(int nodeCount, const std::vector<Link> &links)
{
    std::ostringstream out;
    out << nodeCount << " nodes:";
    for (const Link &link : links)
        out << " " << link.source << (link.kind == LinkKind::Bidirectional ? "<->" : link.kind == LinkKind::Unidirectional ? "->" : "~>")
            << link.target;
    return out.str();
}

bool sameRole(const PortRole &a, const PortRole &b)
{
    return a.commType == b.commType && a.orderNum == b.orderNum;
}

TEST(EquivalenceTest, MatchesTheExhaustiveSearchOnRandomSystems)
{
    // The fixed seed repeats the same systems on each run with the same standard library.
    std::mt19937 random(20261214);
    int systemsWithCompleteTables = 0;
    for (int round = 0; round < 3000; ++round) {
        const int nodeCount = 1 + round % 7;
        const std::vector<Link> links = randomLinks(random, nodeCount);
        SCOPED_TRACE(describe(nodeCount, links));

        testing::LiteralRouteSearch literal(nodeCount, links);
        const std::vector<int> bootPath = literal.bootPath();
        const std::vector<LinkRoles> expectedRoles = literal.startOrder(bootPath);
        // This call comes last because it overwrites the matrix that the boot path and start order
        // are read from.
        const testing::LiteralRouteSearch::Tables expected = literal.routingTables();

        const LinkGraph graph(nodeCount, links);
        EXPECT_EQ(computeBootPath(graph), bootPath);
        // The expected boot path is passed in, so a wrong computeBootPath does not also upset the
        // comparison of roles.
        const std::vector<LinkRoles> roles = computeStartOrder(graph, bootPath);
        for (std::size_t link = 0; link < links.size(); ++link) {
            EXPECT_TRUE(sameRole(roles[link].source, expectedRoles[link].source)) << "source end of link " << link;
            EXPECT_TRUE(sameRole(roles[link].target, expectedRoles[link].target)) << "target end of link " << link;
        }

        const RoutingTables tables(graph);
        // This must stop the test on a mismatch, as both optionals are dereferenced below.
        ASSERT_EQ(tables.unreachable().has_value(), expected.unreachable.has_value());
        if (expected.unreachable) {
            EXPECT_EQ(tables.unreachable()->from, expected.unreachable->from);
            EXPECT_EQ(tables.unreachable()->to, expected.unreachable->to);
            continue;
        }
        ++systemsWithCompleteTables;
        for (int from = 0; from < nodeCount; ++from)
            for (int to = 0; to < nodeCount; ++to)
                ASSERT_EQ(tables.firstHopLink(from, to), expected.firstHopLink[from][to]) << from << " to " << to;
    }
    // The mix must exercise both outcomes.
    EXPECT_GT(systemsWithCompleteTables, 500);
}

} // namespace
} // namespace loomwright::routing
