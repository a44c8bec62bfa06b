#include "timetruth/FewestSetAside.h"

#include <algorithm>
#include <climits>

bool FewestSetAside::healthyStep(const CounterForm& form, Counters before, Counters after, HighCounterGaps gaps)
{
    qint64 step = form.rawReading(after) - form.rawReading(before);
    if (step < 0) {
        const bool wrap = form.kind() == CounterForm::OneCounter
            || (after.high == before.high && after.low < before.low);
        if (!wrap)
            return false;
        step += static_cast<qint64>(form.periodTicks());
    }
    if (step >= static_cast<qint64>(form.limitTicks()))
        return gaps == HighCounterGaps::Told && form.kind() == CounterForm::TwoCounters && after.high > before.high;
    return step >= 0;
}

// A least-cost path over the events: keeping event j after kept event i costs the
// j - i - 1 events between them, which must be at most a run, and is allowed only
// where the step from i to j is healthy. The number of fewest paths is counted (up to
// two) to tell one way from several.
FewestSetAside::FewestSetAside(const TruthTrace& trace, HighCounterGaps gaps)
{
    const int count = static_cast<int>(trace.events.size());
    if (count == 0) {
        found = NothingShows;
        return;
    }
    constexpr int none = INT_MAX;
    std::vector<int> cost(count, none);
    std::vector<int> ways(count, 0);
    std::vector<int> previous(count, -1);
    for (int j = 0; j < count; ++j) {
        if (j <= longestRun) {
            cost[j] = j;
            ways[j] = 1;
        }
        for (int i = std::max(0, j - longestRun - 1); i < j; ++i) {
            if (cost[i] == none
                || !healthyStep(trace.form, trace.events[i].counters, trace.events[j].counters, gaps))
                continue;
            const int through = cost[i] + (j - i - 1);
            if (through < cost[j]) {
                cost[j] = through;
                ways[j] = ways[i];
                previous[j] = i;
            } else if (through == cost[j]) {
                ways[j] = std::min(2, ways[j] + ways[i]);
            }
        }
    }
    int best = none;
    int bestWays = 0;
    int last = -1;
    for (int j = std::max(0, count - 1 - longestRun); j < count; ++j) {
        if (cost[j] == none)
            continue;
        const int total = cost[j] + (count - 1 - j);
        if (total < best) {
            best = total;
            bestWays = ways[j];
            last = j;
        } else if (total == best) {
            bestWays = std::min(2, bestWays + ways[j]);
        }
    }
    if (best == none || bestWays != 1) {
        found = Unclear;
        return;
    }
    if (best == 0) {
        found = NothingShows;
        return;
    }
    found = OneWay;
    std::vector<bool> kept(count, false);
    for (int j = last; j >= 0; j = previous[j])
        kept[j] = true;
    for (int element = 0; element < count; ++element) {
        if (!kept[element])
            setAside.push_back(element);
    }
}
