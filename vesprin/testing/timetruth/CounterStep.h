#pragma once

#include "timetruth/TruthTrace.h"

#include <QString>
#include <QtGlobal>

class TruthRandom;

// A step that a trace's counters take at one event and keep from there on, while time
// runs on:
//  - the high counter one lower, the low counter running on: the counters themselves say
//    the step is no wrap (a wrap is the low counter going down while the high one stays),
//    so the event is held at the time before and the events after keep the spacing the
//    counters give;
//  - a free-running low counter set back by less than half its period: nothing tells it
//    from a gap of a period less the jump, and so it is read.
// Either way the events from the step on read `shift` ticks before their true time. The
// step lies back of the nine events before it, and nine events follow it, so that no
// run of eight bad values before, at or after it explains it instead.
class CounterStep
{
public:
    enum Kind { HighBackByOne, JumpBack };
    static constexpr int clearEvents = 9; // events before and after the step that make it plain

    // A jump back goes back by `jump` ticks (less than half a period), or by a drawn
    // amount when `jump` is 0.
    CounterStep(Kind kind, const CounterForm& form, quint64 jump = 0)
        : stepKind(kind)
        , form(form)
        , jumpTicks(jump)
    {
    }

    // Whether the form has a counter that can take the step: a high counter of two
    // counters (or a free-running one's high above 0), or a free-running low counter.
    static bool fits(Kind kind, const CounterForm& form);
    // Ticks the nine events before the step may span at most, for the step to go back
    // behind them all: less than a step of the high counter, or than the jump.
    quint64 room() const;
    // The event nearest `wanted` (forwards first) at which the step shows as it should:
    // behind the nine events before it, nine events before the end, and for the high
    // counter one lower, in one step of the high counter with the event before it and
    // the high counter above 0, or the low counter not wrapping in between; -1 when
    // there is none.
    int eventFor(const TruthTrace& trace, int wanted) const;
    // Takes the step at `element` on that event and every one after it; a drawn jump back
    // goes back further than the nine events before span and less than half a period.
    void take(TruthTrace& trace, int element, TruthRandom& random);

    int element() const { return at; }
    qint64 shift() const { return shiftTicks; }
    QString describe() const;

private:
    Kind stepKind;
    CounterForm form;
    int at = -1;
    qint64 shiftTicks = 0;
    quint64 jumpTicks = 0;
};
