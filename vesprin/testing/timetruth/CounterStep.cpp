/*
 * Finds an event where a counter step can go and writes the step into the trace. eventFor only
 * searches; take then alters the counters from the chosen element to the end, leaves trueTicks
 * alone and records the position and shift that describe and the accessors report. A drawn jump is
 * kept, so room gives a different bound after take.
 */
#include "timetruth/CounterStep.h"

#include "timetruth/TruthRandom.h"

#include <algorithm>
#include <cmath>

bool CounterStep::fits(Kind kind, const CounterForm& form)
{
    if (kind == JumpBack)
        return form.kind() == CounterForm::FreeRunning;
    return form.kind() == CounterForm::TwoCounters
        || (form.kind() == CounterForm::FreeRunning && form.countersAt(0).high > 0);
}

quint64 CounterStep::room() const
{
    if (stepKind == JumpBack)
        return jumpTicks > 0 ? jumpTicks : form.limitTicks();
    // One step of the high counter.
    return form.kind() == CounterForm::TwoCounters ? form.rollTicks() : form.lowCounterHz() / form.highCounterHz();
}

int CounterStep::eventFor(const TruthTrace& trace, int wanted) const
{
    const int count = static_cast<int>(trace.events.size());
    const auto shows = [&](int j) {
        // This also guards the indexing below: an out-of-range `wanted` is passed over, not read.
        if (j < clearEvents || j + clearEvents >= count)
            return false;
        const TruthEvent& before = trace.events[j - 1];
        const TruthEvent& event = trace.events[j];
        if (event.trueTicks - trace.events[j - clearEvents].trueTicks >= room())
            return false;
        if (stepKind == JumpBack)
            return true;
        if (form.kind() == CounterForm::TwoCounters)
            return event.counters.high == before.counters.high && event.counters.high > 0;
        return event.counters.low > before.counters.low;
    };
    for (int j = wanted; j < count; ++j) {
        if (shows(j))
            return j;
    }
    for (int j = wanted - 1; j >= clearEvents; --j) {
        if (shows(j))
            return j;
    }
    return -1;
}

void CounterStep::take(TruthTrace& trace, int element, TruthRandom& random)
{
    at = element;
    const quint64 step = trace.events[element].trueTicks - trace.events[element - 1].trueTicks;
    const quint64 span = trace.events[element].trueTicks - trace.events[element - clearEvents].trueTicks;
    if (stepKind == HighBackByOne) {
        // The event is held at the time before it, so a gap of 40 ticks makes it and all later
        // ones read 40 early.
        shiftTicks = static_cast<qint64>(step);
        for (size_t k = static_cast<size_t>(element); k < trace.events.size(); ++k)
            --trace.events[k].counters.high;
        return;
    }
    // With a span of 100 the draw tops out at 2^31 - 101, which keeps the jump at 2^31 - 1 or
    // less.
    const quint64 widest = form.limitTicks() - 1 - span;
    if (jumpTicks == 0)
        jumpTicks = span + static_cast<quint64>(std::ceil(random.logUniform(1.0, static_cast<double>(widest))));
    // The drop is read as a wrap, which adds a period: a jump of 1000 gives 1000 - 2^32, a
    // negative shift, so events read late.
    shiftTicks = static_cast<qint64>(jumpTicks) - static_cast<qint64>(form.periodTicks());
    // Unsigned subtraction wraps modulo 2^32, just as the counter does.
    for (size_t k = static_cast<size_t>(element); k < trace.events.size(); ++k)
        trace.events[k].counters.low -= static_cast<quint32>(jumpTicks);
}

QString CounterStep::describe() const
{
    const QString line = QString::number(TruthTrace::lineOf(at));
    if (stepKind == HighBackByOne)
        return "the high counter one lower from line " + line;
    return QString("the counter %1 s back from line %2")
        .arg(static_cast<double>(jumpTicks) / static_cast<double>(form.tickHz()), 0, 'g', 6)
        .arg(line);
}
