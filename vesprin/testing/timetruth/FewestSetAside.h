#pragma once

#include "timetruth/TruthTrace.h"

#include <vector>

// What the plain reading of a trace's counters shows, and the fewest events whose
// setting aside removes every step that no healthy trace gives: a step forward the
// counters cannot tell (a second of one counter, half a period of a low counter) or a
// step back that no wrap explains (with a low counter, one where the high counter does
// not stay). A step forward of half a period or more over which a high counter of two
// moves on is told by that counter: as a healthy idle gap, or not, as asked. Events are set aside in runs of at most eight, at the start, between two
// kept events or at the end.
class FewestSetAside
{
public:
    enum Verdict {
        NothingShows, // every step is one a healthy trace gives
        OneWay,       // exactly one fewest set of events to set aside
        Unclear,      // several fewest sets, or none within runs of eight
    };
    static constexpr int longestRun = 8;

    enum class HighCounterGaps { Untold, Told };
    explicit FewestSetAside(const TruthTrace& trace, HighCounterGaps gaps = HighCounterGaps::Untold);
    bool operator==(const FewestSetAside& other) const { return found == other.found && setAside == other.setAside; }

    Verdict verdict() const { return found; }
    // The elements to set aside, ascending, when the verdict is OneWay.
    const std::vector<int>& elements() const { return setAside; }

private:
    // Whether the counters can step from `before` to `after` as a healthy trace does.
    static bool healthyStep(const CounterForm& form, Counters before, Counters after, HighCounterGaps gaps);

    Verdict found = Unclear;
    std::vector<int> setAside;
};
