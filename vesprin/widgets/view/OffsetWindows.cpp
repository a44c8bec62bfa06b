#include "widgets/view/OffsetWindows.h"

#include <algorithm>

std::pair<double, double> OffsetWindow::admitted(double offset) const
{
    if (!crossed())
        return {low, high};
    return {std::min(high, offset), std::max(low, offset)};
}

OffsetWindows::OffsetWindows(int nodes)
    : count(nodes)
    , mostAbove(size_t(nodes) * size_t(nodes), std::numeric_limits<double>::infinity())
    , admitted(size_t(nodes) * size_t(nodes), 0)
{
    for (int i = 0; i < nodes; ++i)
        most(i, i) = 0;
}

bool OffsetWindows::admit(int i, int k, double low, double high)
{
    // What the windows admitted so far allow of the difference.
    low = std::max(low, -most(k, i));
    high = std::min(high, most(i, k));
    if (low > high)
        return false;
    // A chain through both new bounds holds the cycle i, k, i, never negative, so one
    // pass over the old bounds closes the network again.
    const std::vector<double> before = mostAbove;
    const auto was = [&](int from, int to) { return before[size_t(from) * size_t(count) + size_t(to)]; };
    for (int from = 0; from < count; ++from) {
        for (int to = 0; to < count; ++to) {
            most(from, to) = std::min({was(from, to), was(from, i) + high + was(k, to), was(from, k) - low + was(i, to)});
        }
    }
    admitted[size_t(i) * size_t(count) + size_t(k)] = admitted[size_t(k) * size_t(count) + size_t(i)] = 1;
    return true;
}

std::pair<double, double> OffsetWindows::range(int node, const std::vector<char>& placed, const QVector<qint64>& at) const
{
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    for (int other = 0; other < count; ++other) {
        if (!placed[size_t(other)] || other == node)
            continue;
        low = std::max(low, double(at[other]) - most(node, other));
        high = std::min(high, double(at[other]) + most(other, node));
    }
    return {low, high};
}
