#pragma once

#include <QVector>
#include <QtGlobal>

#include <limits>
#include <utility>
#include <vector>

// What the packets two nodes share admit of the offset of their clocks (the amount to add
// to b's times to put them on a's time line), one constant over the time they span: a
// packet that passed a first reaches b no earlier than it left a, so the offset is at
// least `low`; one that passed b first puts it at most at `high` (the convex hull of such
// bounds, narrowed to the lines of no slope). Where the bounds cross (low > high) no
// constant keeps every packet after its sending: clocks that drift apart over a long
// trace, or packets paired a round apart.
struct OffsetWindow {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();

    bool crossed() const { return low > high; }
    // Bounded by packets of both directions.
    bool bothWays() const { return low > -std::numeric_limits<double>::infinity() && high < std::numeric_limits<double>::infinity(); }
    // The offsets a view may give the pair: the window, or where its bounds cross, the
    // span between them and the offset given (where the pair's drift line puts it).
    std::pair<double, double> admitted(double offset) const;
};

// The windows of pairs of a view held together: node k's displacement less node i's lies
// within the window of the pair (i, k), for every pair admitted, and so within what any
// chain of admitted pairs allows (their windows summed along it). Pairs are admitted in
// the caller's order of trust; a pair whose window leaves no room beside those admitted
// before is not admitted, so a pair whose packets were paired wrongly cannot move a node
// against what better trusted pairs' packets say. The windows form a network of
// differences, kept closed (the tightest bound of every difference over all chains): a
// node placed anywhere within its range (range) leaves room for every node placed after
// it.
class OffsetWindows
{
public:
    explicit OffsetWindows(int nodes);

    // Admits the offsets [low, high] of node k against node i; false where they leave no
    // room beside the windows admitted before (nothing changes then).
    bool admit(int i, int k, double low, double high);
    // Where node `node` may lie, given the nodes placed (flagged) at their displacements:
    // within every admitted window, and every chain of them, to a placed node.
    std::pair<double, double> range(int node, const std::vector<char>& placed, const QVector<qint64>& at) const;
    // Whether the window of the pair was admitted.
    bool holds(int i, int k) const { return admitted[size_t(i) * size_t(count) + size_t(k)] != 0; }

private:
    // The most node k's displacement may exceed node i's.
    double& most(int i, int k) { return mostAbove[size_t(i) * size_t(count) + size_t(k)]; }
    double most(int i, int k) const { return mostAbove[size_t(i) * size_t(count) + size_t(k)]; }

    int count;
    std::vector<double> mostAbove;
    std::vector<char> admitted; // per pair, both ways round
};
