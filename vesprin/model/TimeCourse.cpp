#include "model/TimeCourse.h"

#include <tuple>

namespace {

constexpr quint64 latestNanosecond = ~quint64(0);
// The second that each decrease of a single counter counts.
constexpr quint64 secondOfADecrease = 1000000000u;
// An early decision leaves this many of the newest instants waiting and takes the course
// through the instants before them as if the trace ended there: a run set aside may
// still reach back over the ones left.
constexpr size_t leftWaiting = 2 * (TimeCourse::longestRun + 1);

quint64 saturatedSum(quint64 a, quint64 b)
{
    return a <= latestNanosecond - b ? a + b : latestNanosecond;
}

// The `before` of an instant no course has reached yet.
constexpr qint64 none = -2;

} // namespace

bool TimeCourse::Cost::operator<(const Cost& other) const
{
    return std::tie(untoldSteps, highCounterGaps, runs, setAside, firstKept, span)
        < std::tie(other.untoldSteps, other.highCounterGaps, other.runs, other.setAside, other.firstKept, other.span);
}

void TimeCourse::setCounters(const CounterClock& clock)
{
    const quint64 lowCounterPeriod = clock.lowCounterPeriod();
    eachDecreaseWraps = lowCounterPeriod == 0;
    highCounterIsCoarser = !eachDecreaseWraps && clock.highCounterHz < clock.lowCounterHz;
    period = eachDecreaseWraps ? secondOfADecrease : lowCounterPeriod;
    longestTold = eachDecreaseWraps ? period : period / 2;
    lowCounterHz = clock.lowCounterHz;
    highCounterHz = clock.highCounterHz;
    longestToldByHighCounter = highCounterIsCoarser ? clock.highCounterPeriod() / 2 : 0;
}

TimeCourse::Step TimeCourse::step(const Reading& from, const Reading& to) const
{
    if (to.counted >= from.counted) {
        // Where the high counter of the coarser unit went down, the counters tell no step,
        // whatever the low one did.
        const quint64 forward = to.counted - from.counted;
        if (forward >= longestTold && highCounterTells(from, to, forward))
            return {false, false, true, true, forward};
        return {false, false, forward < longestTold && !highCounterWentDown(from, to), false, forward};
    }
    const quint64 behind = from.counted - to.counted;
    if (behind > period)
        return {true, true, false, false, 0};
    const quint64 on = period - behind;
    if (eachDecreaseWraps)
        return {true, false, on < longestTold, false, on};
    // A high counter of the coarser unit that went down says that no wrap came between.
    if (highCounterWentDown(from, to))
        return {false, true, false, false, 0};
    const bool lowCounterWraps = to.highCounter == from.highCounter && to.lowCounter < from.lowCounter;
    return {true, false, lowCounterWraps && on < longestTold, false, on};
}

bool TimeCourse::fits(const Reading* before, const Reading& reading, const Reading* after) const
{
    const auto toldByLowCounter = [](const Step& s) { return s.told && !s.highCounterGap; };
    return (!before || toldByLowCounter(step(*before, reading))) && (!after || toldByLowCounter(step(reading, *after)));
}

bool TimeCourse::mayPassOver(const Reading* before, size_t first, size_t end, const Reading* after,
                             quint64 untoldBefore, quint64 untoldAfter) const
{
    if (first == end)
        return true;
    if (end - first > size_t(longestRun) || untoldAfter == untoldBefore)
        return false;
    for (size_t x = first; x < end; ++x) {
        if (fits(before, waiting[x].reading, after))
            return false;
    }
    return true;
}

void TimeCourse::add(const Reading& reading)
{
    const bool first = waiting.empty() && !started;
    const Reading& neighbour = waiting.empty() ? latestReading : waiting.back().reading;
    const Step fromNeighbour = first ? Step{false, false, true, false, 0} : step(neighbour, reading);
    const quint64 untoldBefore = waiting.empty() ? latestUntoldUpTo : waiting.back().untoldUpTo;
    waiting.push_back({reading, untoldBefore + (fromNeighbour.told ? 0 : 1), Cost{}, -1, fromNeighbour});
    weigh(waiting.size() - 1, fromNeighbour);
    toldInARow = fromNeighbour.told ? toldInARow + 1 : 0;
    // With the steps around it told, no run passes over the instant `longestRun` back.
    const qint64 anchored = indexOf(waiting.size() - 1) - longestRun;
    if (toldInARow < size_t(2 * longestRun) || anchored < firstWaiting) {
        if (waiting.size() >= size_t(decideWithin))
            decideEarly();
    } else if (anchored == firstWaiting && waiting[0].before == firstWaiting - 1) {
        // The next instant on from the latest kept one, as on a trace whose steps are told.
        decided.push_back(keep(waiting[0]));
        waiting.pop_front();
        ++firstWaiting;
    } else {
        decideThrough(size_t(anchored - firstWaiting));
    }
}

// The best course to the waiting instant k comes from the latest kept instant (or the
// trace's start) or from one of the `longestRun` + 1 waiting instants before it, passing
// over the instants between.
void TimeCourse::weigh(size_t k, const Step& fromNeighbour)
{
    Instant& to = waiting[k];
    const auto costFrom = [&](const Cost& before, const Step& s, size_t passedOver) {
        Cost cost = before;
        cost.untoldSteps += s.told ? 0 : 1;
        cost.highCounterGaps += s.highCounterGap ? 1 : 0;
        cost.runs += passedOver > 0 ? 1 : 0;
        cost.setAside += passedOver;
        cost.span = saturatedSum(cost.span, s.length);
        return cost;
    };
    // Of courses that cost alike, the first offered stays.
    const auto offer = [&](const Cost& cost, const Step& s, qint64 from) {
        if (to.before != none && !(cost < to.cost))
            return;
        to.cost = cost;
        to.fromBefore = s;
        to.before = from;
    };
    to.before = none;
    if (k > 0)
        offer(costFrom(waiting[k - 1].cost, fromNeighbour, 0), fromNeighbour, indexOf(k - 1));
    // Where every step from the farthest origin on is told, no run passes over anything.
    const quint64 untoldAtFarthest = k > size_t(longestRun) ? waiting[k - 1 - size_t(longestRun)].untoldUpTo
        : started                                      ? latestUntoldUpTo
                                                       : 0;
    if (k > 0 && untoldAtFarthest == to.untoldUpTo)
        return;
    for (size_t passedOver = 1; passedOver < k && passedOver <= size_t(longestRun); ++passedOver) {
        const Instant& from = waiting[k - 1 - passedOver];
        if (mayPassOver(&from.reading, k - passedOver, k, &to.reading, from.untoldUpTo, to.untoldUpTo)) {
            const Step s = step(from.reading, to.reading);
            offer(costFrom(from.cost, s, passedOver), s, indexOf(k - 1 - passedOver));
        }
    }
    if (k > size_t(longestRun))
        return;
    if (started) {
        if (mayPassOver(&latestReading, 0, k, &to.reading, latestUntoldUpTo, to.untoldUpTo)) {
            const Step s = k == 0 ? fromNeighbour : step(latestReading, to.reading);
            offer(costFrom(latestCost, s, k), s, firstWaiting - 1);
        }
    } else if (mayPassOver(nullptr, 0, k, &to.reading, 0, to.untoldUpTo)) {
        // Before the course has started, the instants before this one are set aside.
        const Cost cost{0, 0, k > 0 ? 1u : 0u, k, quint64(indexOf(k)), 0};
        if (to.before == none || cost < to.cost) {
            to.cost = cost;
            to.before = -1;
            to.fromBefore = Step{false, false, true, false, 0};
        }
    }
}

void TimeCourse::reweighAll()
{
    for (size_t k = 0; k < waiting.size(); ++k) {
        const Reading& neighbour = k == 0 ? latestReading : waiting[k - 1].reading;
        const bool first = k == 0 && !started;
        weigh(k, first ? Step{false, false, true, false, 0} : step(neighbour, waiting[k].reading));
    }
}

qint64 TimeCourse::lastKeptOfBestEnd() const
{
    const size_t newest = waiting.size() - 1;
    qint64 best = qint64(newest);
    Cost bestCost = waiting[newest].cost;
    for (size_t passedOver = 1; passedOver <= size_t(longestRun) && passedOver <= newest + 1; ++passedOver) {
        const bool fromLatest = passedOver == newest + 1;
        if (fromLatest && !started)
            break;
        const Instant* kept = fromLatest ? nullptr : &waiting[newest - passedOver];
        const Reading& keptReading = kept ? kept->reading : latestReading;
        if (!mayPassOver(&keptReading, newest + 1 - passedOver, newest + 1, nullptr,
                         kept ? kept->untoldUpTo : latestUntoldUpTo, waiting[newest].untoldUpTo))
            continue;
        Cost cost = kept ? kept->cost : latestCost;
        cost.runs += 1;
        cost.setAside += passedOver;
        if (cost < bestCost) {
            bestCost = cost;
            best = qint64(newest) - qint64(passedOver);
        }
    }
    return best;
}

void TimeCourse::decideThrough(size_t k)
{
    keptScratch.assign(k + 1, 0);
    for (qint64 i = indexOf(k); i >= firstWaiting; i = waiting[size_t(i - firstWaiting)].before)
        keptScratch[size_t(i - firstWaiting)] = 1;
    size_t beforeTheFirst = 0;
    for (size_t i = 0; i <= k; ++i) {
        if (!keptScratch[i] && started) {
            decided.push_back({latestTime, SetAside, true});
        } else if (!keptScratch[i]) {
            ++beforeTheFirst;
        } else {
            const Placed placed = keep(waiting[i]);
            for (; beforeTheFirst > 0; --beforeTheFirst)
                decided.push_back({placed.ts, SetAside, placed.inRange});
            decided.push_back(placed);
        }
    }
    waiting.pop_front(k + 1);
    firstWaiting += qint64(k) + 1;
}

void TimeCourse::decideEarly()
{
    qint64 kept = lastKeptOfBestEnd();
    const qint64 latestDecided = qint64(waiting.size() - leftWaiting);
    while (kept > latestDecided)
        kept = waiting[size_t(kept)].before - firstWaiting;
    decideThrough(size_t(kept));
    reweighAll();
}

void TimeCourse::finish()
{
    if (waiting.empty())
        return;
    const qint64 kept = lastKeptOfBestEnd();
    if (kept >= 0)
        decideThrough(size_t(kept));
    for (size_t i = 0; i < waiting.size(); ++i)
        decided.push_back({latestTime, SetAside, true});
    firstWaiting += qint64(waiting.size());
    waiting.clear();
}

TimeCourse::Placed TimeCourse::place()
{
    const Placed placed = decided[firstUnplaced++];
    if (firstUnplaced == decided.size()) {
        decided.clear();
        firstUnplaced = 0;
    }
    return placed;
}

TimeCourse::Placed TimeCourse::keep(const Instant& instant)
{
    const Reading& reading = instant.reading;
    latestUntoldUpTo = instant.untoldUpTo;
    latestCost = instant.cost;
    Placed placed{reading.counted, AsCounted, true};
    // The course reaches it from the latest kept instant.
    const Step& from = instant.fromBefore;
    if (from.wraps && eachDecreaseWraps)
        ++seconds;
    if (from.back) {
        placed = {latestTime, HeldBack, true};
        carried = latestTime - reading.counted;
    } else {
        if (from.wraps) {
            placed.inRange = carried <= latestNanosecond - period;
            carried = saturatedSum(carried, period);
        }
        placed.inRange = placed.inRange && reading.counted <= latestNanosecond - carried;
        placed.ts = saturatedSum(reading.counted, carried);
        if (!from.told && (from.wraps || !highCounterWentOn(latestReading, reading)))
            placed.placement = AfterUntoldGap;
    }
    started = true;
    latestReading = reading;
    latestTime = placed.ts;
    return placed;
}
