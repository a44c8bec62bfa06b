#include "model/TimeCourse.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr quint64 latestTime = ~quint64(0);
// The second that each decrease of a single counter counts.
constexpr quint64 secondOfADecrease = 1000000000u;
// How many steps the trace must have taken before to tell whether an instant at its end
// lies far ahead.
constexpr quint64 stepsOfACourse = TimeCourse::window - 1;
// A window with fewer steps than this (at the end of a trace) takes the mean step of the
// trace so far for its typical one.
constexpr size_t fewestForMedian = 3;
constexpr int offCourse = TimeCourse::longestGlitch + 1;
// The pace of a trace is taken over the latest steps of its course that span two periods
// of the wrapping counter, at most this many (a dense trace's last few thousandths of one).
constexpr size_t paceStepsKept = 256;
// The pace is taken over this many periods of the wrapping counter.
constexpr quint64 periodsOfPace = 2;
// Steps of up to this many times the pace are usual.
constexpr double paceFits = 6.0;
// Where the time of the fewest wraps is this many times what the steps take at the pace,
// the trace has left its pace.
constexpr double paceLost = 8.0;
// A step of a chain no longer than this many times the longest of the latest steps of
// the course is one the course takes.
constexpr double courseStepFits = 1.5;
// A run of the window whose steps are this many times longer than the others' stands out.
constexpr double runStandsOut = 4.0;
constexpr int none = std::numeric_limits<int>::min() / 2;
constexpr int unreached = std::numeric_limits<int>::max() / 2;

quint64 saturatedSum(quint64 a, quint64 b)
{
    return a <= latestTime - b ? a + b : latestTime;
}

} // namespace

void TimeCourse::setWrapping(quint64 lowCounterPeriod, bool oneCounter)
{
    period = oneCounter ? secondOfADecrease : lowCounterPeriod;
    eachDecreaseWraps = oneCounter;
}

void TimeCourse::add(const Reading& reading)
{
    const Step fromPrevious = waiting.empty() ? Step{Kind::On, 0} : step(waiting.back().reading, reading);
    if (fromPrevious.kind != Kind::On)
        ++irregular;
    waiting.push_back({reading, fromPrevious});
}

TimeCourse::Step TimeCourse::step(const Reading& from, const Reading& to) const
{
    if (to.counted >= from.counted)
        return {Kind::On, to.counted - from.counted};
    const quint64 behind = from.counted - to.counted;
    const bool wraps = eachDecreaseWraps
        ? behind <= period
        : period != 0 && to.highCounter == from.highCounter && to.lowCounter < from.lowCounter && behind <= period
            && period - behind < period / 2;
    if (wraps)
        return {Kind::Wrap, period - behind};
    return {Kind::Back, 0};
}

quint64 TimeCourse::typicalStep() const
{
    std::array<quint64, 2 * window + 1> lengths{};
    size_t count = 0;
    const auto note = [&](const Step& s) {
        if (s.kind != Kind::Back && s.length > 0)
            lengths[count++] = s.length;
    };
    for (size_t i = 0; i < size_t(window) && i < steps; ++i)
        note({Kind::On, recentSteps[i]});
    if (started)
        note(step(latestReading, waiting[0].reading));
    for (size_t i = 1; i < waiting.size() && i < size_t(window); ++i)
        note(waiting[i].fromPrevious);
    if (count < fewestForMedian)
        return usualStep();
    std::nth_element(lengths.begin(), lengths.begin() + count / 4, lengths.begin() + count);
    return lengths[count / 4];
}

double TimeCourse::pace(size_t n) const
{
    const double mean = paceSteps.empty() ? 0 : double(paceSum) / double(paceSteps.size());
    return std::max(mean, windowPace(n));
}

// The mean step between neighbours of the window, but for steps back and steps longer
// than the counters tell, and without the steps of its run of up to `longestGlitch`
// instants that take the longest time where they are far longer than the others (a
// run of bad values may give its few steps a period).
double TimeCourse::windowPace(size_t n) const
{
    std::array<quint64, window> lengths{};
    const size_t count = n > 0 ? n - 1 : 0;
    for (size_t i = 0; i < count; ++i) {
        const Step& s = waiting[i + 1].fromPrevious;
        lengths[i] = s.kind != Kind::Back && s.length < longestTold() ? s.length : 0;
    }
    const size_t runSteps = std::min(count, size_t(longestGlitch) + 1);
    double total = 0;
    size_t taken = 0;
    for (size_t i = 0; i < count; ++i) {
        total += double(lengths[i]);
        taken += lengths[i] > 0 ? 1 : 0;
    }
    double longestRun = 0;
    size_t runTaken = 0;
    for (size_t first = 0; first + runSteps <= count; ++first) {
        double sum = 0;
        size_t nonZero = 0;
        for (size_t i = first; i < first + runSteps; ++i) {
            sum += double(lengths[i]);
            nonZero += lengths[i] > 0 ? 1 : 0;
        }
        if (sum > longestRun) {
            longestRun = sum;
            runTaken = nonZero;
        }
    }
    if (taken == 0)
        return 0;
    // The run is left out where its steps are far longer than the others.
    const double others = taken > runTaken ? (total - longestRun) / double(taken - runTaken) : 0;
    const double run = runTaken > 0 ? longestRun / double(runTaken) : 0;
    return run > runStandsOut * others ? others : total / double(taken);
}

// Whether the wraps that a chain takes beyond the fewest of any chain to the same
// instant, from the origin of the chains (the latest instant on the course, or the
// waiting instant `start`), give the instants a usual time: the time they give
// `steps` steps is at most twice what steps of the trace's pace take, or lies nearer
// that (by ratio) than the time the fewest wraps give, or the fewest give far more,
// though steps the counters tell (the trace has left its pace), or the chain of every
// instant up to j takes them by steps like the course's own. A run of bad values that
// goes round the counter gives a few steps a period; chains that leave out the instants
// of a whole period give their steps next to none.
bool TimeCourse::wrapsAreUsual(size_t j, size_t start, int fewest, int taken, double usual) const
{
    const double origin = double(started ? latestReading.counted : waiting[start].reading.counted);
    const double counted = double(waiting[j].reading.counted) - origin;
    const double steps = double(started ? j + 1 : j - start);
    const double fewestSpan = counted + double(fewest) * double(period);
    const double takenSpan = counted + double(taken) * double(period);
    const double usualSpan = steps * usual;
    const bool paceLeft = fewestSpan > paceLost * usualSpan && fewestSpan < steps * double(longestTold());
    return takenSpan <= paceFits * usualSpan || fewestSpan * takenSpan <= usualSpan * usualSpan || paceLeft
        || takesCourseSteps(j, taken);
}

// A trace in bursts has a pace far below its gaps between bursts, so a few steps
// through a wrap may take a period though every one of them is as long as steps the
// course took of late; bad values that go round the counter in a few steps mostly take
// one far longer than those.
bool TimeCourse::takesCourseSteps(size_t j, int taken) const
{
    if (!started || paceSteps.empty())
        return false;
    quint64 longestTaken = 0;
    int wraps = 0;
    for (size_t i = 0; i <= j; ++i) {
        const Step s = i == 0 ? step(latestReading, waiting[0].reading) : waiting[i].fromPrevious;
        if (s.kind == Kind::Back)
            return false;
        longestTaken = std::max(longestTaken, s.length);
        wraps += s.kind == Kind::Wrap ? 1 : 0;
    }
    return wraps == taken
        && double(longestTaken) <= courseStepFits * double(*std::max_element(paceSteps.begin(), paceSteps.end()));
}

int TimeCourse::extraWrapCost(size_t j, size_t start, int fewest, int taken, double usual) const
{
    return taken > fewest && !wrapsAreUsual(j, start, fewest, taken, usual) ? offCourse * (taken - fewest) : 0;
}

quint64 TimeCourse::longestTold() const
{
    return eachDecreaseWraps ? period : period / 2;
}

bool TimeCourse::isFarAhead(quint64 length, quint64 typical) const
{
    return steps >= stepsOfACourse && stepSum > 0 && length > stepSum && length / unusualSteps > typical;
}

bool TimeCourse::isUnusual(quint64 length, quint64 typical)
{
    return typical != 0 && length / unusualSteps > typical;
}

// How many instants a step costs the chain that takes it, besides the wraps it takes
// beyond the course's (see bestChains): a step back; and where the trace starts or
// ends within the window, so that the course beside a step is not there to compare, a
// step on that lies far ahead, where it is longer than the counters tell or the
// instants after its end step back, and a wrap of more than `unusualSteps` typical
// steps where they step back (a trace whose steps the counters tell never does).
int TimeCourse::cost(const Step& s, quint64 typical, bool lenient, bool backAfter) const
{
    if (s.kind == Kind::Back)
        return offCourse;
    if (!lenient)
        return 0;
    if (s.kind == Kind::On)
        return isFarAhead(s.length, typical) && (backAfter || s.length >= longestTold()) ? offCourse : 0;
    return backAfter && isUnusual(s.length, typical) ? offCourse : 0;
}

// The steps between the instants of the window, and from the latest instant on the
// course to each, as chains take them.
TimeCourse::Links TimeCourse::linksOf(size_t n, quint64 typical, bool lenient) const
{
    Links links{};
    // Per instant, whether a later one of the window steps back from the one before it.
    std::array<bool, window> backAfter{};
    for (size_t j = n; j-- > 0;)
        backAfter[j] = j + 1 < n && (backAfter[j + 1] || waiting[j + 1].fromPrevious.kind == Kind::Back);
    const auto link = [&](const Step& s, size_t to) {
        const bool unusual = s.kind == Kind::On && isUnusual(s.length, typical);
        return Link{1 - cost(s, typical, lenient, backAfter[to]), s.kind == Kind::Wrap ? 1 : 0, s.kind == Kind::Back,
                    unusual};
    };
    for (size_t j = 0; j < n; ++j) {
        if (started)
            links.fromLatest[j] = link(step(latestReading, waiting[j].reading), j);
        for (size_t i = 0; i < j; ++i)
            links.between[i][j] = link(step(waiting[i].reading, waiting[j].reading), j);
    }
    return links;
}

// The fewest wraps of a chain that never steps back from the origin of the chains (the
// latest instant on the course, or else the waiting instant `start`) to each instant of
// the window; `unreached` where none gets there.
std::array<int, TimeCourse::window> TimeCourse::fewestWraps(const Links& links, size_t start, size_t n) const
{
    std::array<int, window> fewest{};
    fewest.fill(unreached);
    const auto reach = [&](size_t to, int before, const Link& link) {
        if (!link.back && before != unreached)
            fewest[to] = std::min(fewest[to], before + link.wrap);
    };
    for (size_t j = start; j < n; ++j) {
        if (started)
            reach(j, 0, links.fromLatest[j]);
        else if (j == start)
            fewest[j] = 0;
        for (size_t i = start; i < j; ++i)
            reach(j, fewest[i], links.between[i][j]);
    }
    return fewest;
}

// The best chains of the window from the latest instant on the course (or else from the
// waiting instant `start`), with the first waiting instant and without it: their
// instants, less what their steps cost. Steps on are what the counters count and add up,
// so the chains between two instants that never step back span the same time but for a
// period of the low counter per wrap they take. A glitch that leaves the course and
// comes back without stepping back takes a wrap that the course does not: each wrap that
// a chain takes beyond the fewest of any such chain to its last instant costs it as a
// step back does. Before the course has started, a chain that leaves out the first
// instants of the trace takes them for a glitch: a step on of more than `unusualSteps`
// typical steps costs it too (the trace's first instant may lie before the rest by a
// pause, the instants after it may not).
TimeCourse::Chains TimeCourse::bestChains(const Links& links, size_t start, size_t n, double usual) const
{
    // Per instant, with the first instant and without it, by the wraps taken (the last
    // entry counts more too), and the most wraps taken (-1: no chain gets there).
    using ByWraps = std::array<int, mostWrapsTold + 1>;
    std::array<std::array<ByWraps, 2>, window> best{};
    std::array<std::array<int, 2>, window> mostWraps{};
    const bool leavesOutTheFirst = !started && start > 0;
    const auto extend = [&](size_t to, size_t withFirst, const ByWraps& from, int fromMost, const Link& link) {
        const int gain = link.gain - (leavesOutTheFirst && link.unusual ? offCourse : 0);
        for (int w = 0; w <= fromMost; ++w) {
            const int taken = std::min(w + link.wrap, mostWrapsTold);
            best[to][withFirst][size_t(taken)] = std::max(best[to][withFirst][size_t(taken)], from[size_t(w)] + gain);
            mostWraps[to][withFirst] = std::max(mostWraps[to][withFirst], taken);
        }
    };
    ByWraps origin{};
    origin.fill(none);
    origin[0] = 0;
    const std::array<int, window> fewest = fewestWraps(links, start, n);
    Chains chains{none, started ? 0 : none};
    for (size_t j = start; j < n; ++j) {
        best[j][0].fill(none);
        best[j][1].fill(none);
        mostWraps[j] = {-1, -1};
        if (started) {
            extend(j, j == 0 ? 1 : 0, origin, 0, links.fromLatest[j]);
        } else if (j == start) {
            best[j][start == 0 ? 1 : 0][0] = 1;
            mostWraps[j][start == 0 ? 1 : 0] = 0;
        }
        for (size_t i = start; i < j; ++i) {
            for (size_t withFirst = 0; withFirst < 2; ++withFirst)
                extend(j, withFirst, best[i][withFirst], mostWraps[i][withFirst], links.between[i][j]);
        }
        const int course = fewest[j] == unreached ? 0 : fewest[j];
        for (size_t withFirst = 0; withFirst < 2; ++withFirst) {
            int& chain = withFirst == 1 ? chains.withFirst : chains.withoutFirst;
            for (int w = 0; w <= mostWraps[j][withFirst]; ++w)
                chain = std::max(chain, best[j][withFirst][size_t(w)] - extraWrapCost(j, start, course, w, usual));
        }
    }
    return chains;
}

// Whether the longest chain of the window may hold the first waiting instant; if not,
// the first instant of the longest chain without it (before the course has started, each
// instant may start a chain).
bool TimeCourse::firstIsOnCourse(bool lenient, size_t* firstOnCourse) const
{
    const size_t n = std::min(waiting.size(), size_t(window));
    const Links links = linksOf(n, typicalStep(), lenient);
    const double usual = pace(n);
    Chains chains = bestChains(links, 0, n, usual);
    *firstOnCourse = 0;
    for (size_t start = 1; !started && start < n; ++start) {
        const int without = bestChains(links, start, n, usual).withoutFirst;
        if (without > chains.withoutFirst) {
            chains.withoutFirst = without;
            *firstOnCourse = start;
        }
    }
    return chains.withFirst >= chains.withoutFirst;
}

TimeCourse::Placed TimeCourse::place()
{
    const bool traceEnds = !canPlace();
    const bool lenient = traceEnds || !started;
    size_t firstOnCourse = 0;
    const bool quick = started && !traceEnds && irregular == 0
        && step(latestReading, waiting[0].reading).kind == Kind::On;
    // A run put aside as a glitch is never longer than the longest glitch: the instant
    // after it is the trace's own.
    const bool runEnds = started && putAside >= size_t(longestGlitch);
    const bool onCourse = beforeStart == 0 && (quick || runEnds || firstIsOnCourse(lenient, &firstOnCourse));
    if (beforeStart > 0)
        firstOnCourse = beforeStart;
    Placed placed{0, Glitch, 0, true};
    if (onCourse)
        placed = placeOnCourse(waiting[0].reading);
    else
        placed.ts = started ? latest : saturatedSum(waiting[firstOnCourse].reading.counted, carried);
    putAside = onCourse || !started ? 0 : putAside + 1;
    // Before the course has started, the instants before the one it starts with are all
    // put aside at its time.
    beforeStart = onCourse || started || firstOnCourse == 0 ? 0 : firstOnCourse - 1;
    waiting.pop_front();
    if (!waiting.empty() && waiting[0].fromPrevious.kind != Kind::On)
        --irregular;
    return placed;
}

TimeCourse::Placed TimeCourse::placeOnCourse(const Reading& reading)
{
    const Step from = started ? step(latestReading, reading) : Step{Kind::On, 0};
    Placed placed{0, AsCounted, 0, true};
    if (from.kind == Kind::Wrap) {
        placed.inRange = carried <= latestTime - period;
        carried = saturatedSum(carried, period);
        if (eachDecreaseWraps)
            ++seconds;
        else
            placed.placement = Wrapped;
    }
    placed.inRange = placed.inRange && reading.counted <= latestTime - carried;
    placed.ts = saturatedSum(reading.counted, carried);
    if (from.kind == Kind::Back) {
        const quint64 to = saturatedSum(latest, usualStep());
        placed = {to, JumpBack, to - latest, to != latestTime};
        carried = to - reading.counted;
    }
    if (started && placed.placement != JumpBack) {
        stepSum = saturatedSum(stepSum, placed.ts - latest);
        recentSteps[steps % window] = placed.ts - latest;
        ++steps;
        notePace(placed.ts - latest);
    }
    started = true;
    latest = placed.ts;
    latestReading = reading;
    return placed;
}

void TimeCourse::notePace(quint64 length)
{
    paceSteps.push_back(length);
    paceSum += length;
    while (paceSteps.size() > paceStepsKept || (paceSteps.size() > 1 && paceSum - paceSteps.front() >= periodsOfPace * period)) {
        paceSum -= paceSteps.front();
        paceSteps.pop_front();
    }
}
