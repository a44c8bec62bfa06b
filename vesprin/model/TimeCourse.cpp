#include "model/TimeCourse.h"

namespace {

constexpr quint64 largest = ~quint64(0);
// How many usual steps an instant after the last one must lie ahead to be taken for a
// glitch (besides lying further ahead than the whole trace before it), and how many steps
// the trace must have taken before to tell its course.
constexpr quint64 farAheadSteps = 1000000;
constexpr quint64 stepsOfACourse = 100;

quint64 saturatedSum(quint64 a, quint64 b)
{
    return a <= largest - b ? a + b : largest;
}

} // namespace

quint64 TimeCourse::shifted(const Reading& reading) const
{
    const quint64 moved = saturatedSum(reading.counted, carried);
    return moved > forgotten ? moved - forgotten : 0;
}

// Without the glitch, the next reading would have counted a wrap only where it lies
// below the latest reading that is not one (the one-counter clock starts at 0).
void TimeCourse::forgetGlitchWraps(const Reading& next)
{
    const quint32 counted = next.countedWraps - latestReading.countedWraps;
    const quint32 due = next.highCounter < latestReading.highCounter ? 1 : 0;
    if (counted > due)
        forgotten = saturatedSum(forgotten, quint64(counted - due) * 1000000000u);
}

bool TimeCourse::canPlace() const
{
    if (started)
        return waiting.size() >= 2;
    // The first instant is out of order when the two after it are in order with each
    // other and both before it.
    return waiting.size() >= 3 || (waiting.size() == 2 && shifted(waiting[1]) >= shifted(waiting[0]));
}

TimeCourse::Placed TimeCourse::place()
{
    const Reading reading = waiting.front();
    waiting.pop_front();
    const quint64 at = shifted(reading);
    Placed placed{at, AsCounted, 0, reading.counted <= largest - carried};
    const bool followed = !waiting.empty();
    // A glitch goes to the time of the latest instant (or of the next one, first of all);
    // the instants after it lose what the one-counter form counted for it.
    const auto glitch = [&] {
        if (followed)
            forgetGlitchWraps(waiting[0]);
        return Placed{started ? latest : shifted(waiting[0]), Glitch, 0, true};
    };
    // An instant that the next one follows through a wrap of the low counter is in order.
    const bool wrapsNext = followed && isWrap(reading, at, waiting[0], shifted(waiting[0]));
    if (!started) {
        if (waiting.size() >= 2 && !wrapsNext) {
            const quint64 next = shifted(waiting[0]);
            const quint64 afterNext = shifted(waiting[1]);
            if (next < at && afterNext >= next && afterNext < at)
                placed = glitch();
        }
    } else if (at < latest) {
        if (followed && shifted(waiting[0]) >= latest) {
            placed = glitch();
        } else if (isWrap(latestReading, latest, reading, at)) {
            placed = {at + lowPeriod, Wrapped, 0, carried <= largest - lowPeriod};
            carried = saturatedSum(carried, lowPeriod);
        } else if (!followed) {
            placed = glitch();
        } else {
            const quint64 to = saturatedSum(latest, usualStep());
            placed = {to, JumpBack, to - latest, to != largest};
            carried = saturatedSum(carried, to - at);
        }
    } else if (followed && !wrapsNext) {
        const quint64 next = shifted(waiting[0]);
        if (next >= latest && next < at)
            placed = glitch();
    } else if (!followed && isFarAhead(at)) {
        placed = glitch();
    }

    if (started && (placed.placement == AsCounted || placed.placement == Wrapped)) {
        stepSum += placed.ts - latest;
        ++steps;
    }
    if (placed.placement != Glitch)
        latestReading = reading;
    started = true;
    latest = placed.ts;
    return placed;
}

// The low counter passed 2^32 between two readings and its high part stayed: one
// period on, the later reading follows the earlier one by less than half a period. A
// jump back of more than half a period would look the same; one of less is told apart.
bool TimeCourse::isWrap(const Reading& earlier, quint64 earlierAt, const Reading& later, quint64 laterAt) const
{
    if (lowPeriod == 0 || later.highCounter != earlier.highCounter || later.lowCounter >= earlier.lowCounter)
        return false;
    const unsigned __int128 wrapped = (unsigned __int128)laterAt + lowPeriod;
    return wrapped >= earlierAt && wrapped - earlierAt < lowPeriod / 2;
}

bool TimeCourse::isFarAhead(quint64 at) const
{
    const quint64 step = at - latest;
    return steps >= stepsOfACourse && stepSum > 0 && step > stepSum && step / farAheadSteps > usualStep();
}
