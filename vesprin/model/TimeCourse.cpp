#include "model/TimeCourse.h"

#include <algorithm>
#include <limits>

namespace {

constexpr quint64 latestTime = ~quint64(0);
// The second that each decrease of a single counter counts.
constexpr quint64 secondOfADecrease = 1000000000u;
// How many usual steps an instant at the end must lie ahead to be off the course
// (besides lying further ahead than the whole trace before it), and how many steps the
// trace must have taken before to tell its course.
constexpr quint64 farAheadSteps = 1000000;
constexpr quint64 stepsOfACourse = 100;
// A window with fewer steps than this (at the end of a trace) takes the mean step of the
// trace so far for its typical one.
constexpr size_t fewestForMedian = 3;
constexpr int offCourse = TimeCourse::longestGlitch + 1;
constexpr int none = std::numeric_limits<int>::min() / 2;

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

bool TimeCourse::isFarAhead(quint64 length, quint64 typical) const
{
    return steps >= stepsOfACourse && stepSum > 0 && length > stepSum && length / farAheadSteps > typical;
}

// How many instants a step costs the chain that takes it.
int TimeCourse::cost(const Step& s, quint64 typical, bool lenient) const
{
    if (s.kind == Kind::Back)
        return offCourse;
    if (typical == 0 || s.length / unusualSteps <= typical)
        return 0;
    if (lenient && s.kind == Kind::On)
        return isFarAhead(s.length, typical) ? offCourse : 0;
    return offCourse;
}

// Whether the longest chain of the window (from the latest instant on the course, when
// there is one) may hold the first waiting instant; if not, the first instant of the
// chain without it.
bool TimeCourse::firstIsOnCourse(bool lenient, size_t* firstOnCourse) const
{
    const size_t n = std::min(waiting.size(), size_t(window));
    const quint64 typical = typicalStep();
    const auto gain = [&](const Reading& from, size_t to) {
        return 1 - cost(step(from, waiting[to].reading), typical, lenient);
    };
    // The best chain ending at each instant, with the first one and without it, and
    // where a chain without it starts.
    std::array<int, window> with{};
    std::array<int, window> without{};
    std::array<size_t, window> startOf{};
    for (size_t j = 0; j < n; ++j) {
        const int entry = started ? gain(latestReading, j) : 1;
        with[j] = j == 0 ? entry : none;
        without[j] = j == 0 ? none : entry;
        startOf[j] = j;
        for (size_t i = 0; i < j; ++i) {
            const int g = gain(waiting[i].reading, j);
            with[j] = std::max(with[j], with[i] + g);
            if (without[i] + g > without[j]) {
                without[j] = without[i] + g;
                startOf[j] = startOf[i];
            }
        }
    }
    int bestWith = none;
    int bestWithout = started ? 0 : none;
    *firstOnCourse = 0;
    for (size_t j = 0; j < n; ++j) {
        bestWith = std::max(bestWith, with[j]);
        if (without[j] > bestWithout) {
            bestWithout = without[j];
            *firstOnCourse = startOf[j];
        }
    }
    return bestWith >= bestWithout;
}

TimeCourse::Placed TimeCourse::place()
{
    const bool traceEnds = !canPlace();
    const bool lenient = traceEnds || !started;
    size_t firstOnCourse = 0;
    const bool quick = started && !traceEnds && irregular == 0
        && step(latestReading, waiting[0].reading).kind == Kind::On;
    const bool onCourse = quick || firstIsOnCourse(lenient, &firstOnCourse);
    Placed placed{0, Glitch, 0, true};
    if (onCourse)
        placed = placeOnCourse(waiting[0].reading);
    else
        placed.ts = started ? latest : saturatedSum(waiting[firstOnCourse].reading.counted, carried);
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
    }
    started = true;
    latest = placed.ts;
    latestReading = reading;
    return placed;
}
