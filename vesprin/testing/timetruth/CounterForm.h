#pragma once

#include <QString>
#include <QtGlobal>

// The two counter values that one event of a trace carries.
struct Counters {
    quint32 low = 0;
    quint32 high = 0;
};

// One way in which a node's clock fills the two counters of its events, with what the
// counters can tell: the time of an event is counted in ticks of the finest counter,
// and a reading is the counters' time in those ticks before any wrap is counted.
//  - one counter: lowCounterHz 0, the high counter counts ticks within each second and
//    starts again at 0; every decrease of it is one more second;
//  - free-running: a low counter running through 2^32 under a high counter that stays;
//  - two counters: a high counter at highCounterHz and a low counter that counts the
//    ticks within each of its steps.
class CounterForm
{
public:
    enum Kind { OneCounter, FreeRunning, TwoCounters };

    static CounterForm oneCounter(quint32 hz);
    static CounterForm freeRunning(quint32 lowHz, quint32 high);
    static CounterForm twoCounters(quint32 lowHz, quint32 highHz);

    Kind kind() const { return formKind; }
    quint32 lowCounterHz() const { return lowHz; }
    quint32 highCounterHz() const { return highHz; }
    QString name() const;

    // Ticks per second of the finest counter, the unit of times and readings.
    quint64 tickHz() const { return formKind == OneCounter ? highHz : lowHz; }
    // After how many ticks the counter that starts again does so: a second of one
    // counter, 2^32 of a free-running one, one step of the high counter of two.
    quint64 rollTicks() const;
    // What a decrease of the reading counts: a second of one counter, or 2^32 ticks.
    quint64 periodTicks() const { return formKind == OneCounter ? highHz : quint64(1) << 32; }
    // Every step that the counters can tell is shorter than this: a second of one
    // counter, half the period of a low counter.
    quint64 limitTicks() const { return formKind == OneCounter ? highHz : quint64(1) << 31; }
    // The counters at `ticks` ticks since the counters were zero.
    Counters countersAt(quint64 ticks) const;
    // The reading of the counters before any wrap is counted, in ticks.
    qint64 rawReading(Counters counters) const;
    // The reading that the counters give the time `ticks` when each wrap is counted once.
    qint64 readingOf(quint64 ticks) const { return rawReading(countersAt(0)) + static_cast<qint64>(ticks); }
    // A reading in nanoseconds, truncated.
    quint64 nanoseconds(qint64 reading) const;

private:
    CounterForm(Kind kind, quint32 lowHz, quint32 highHz, quint32 constantHigh);

    Kind formKind;
    quint32 lowHz;
    quint32 highHz;
    quint32 constantHigh; // the high counter of the free-running form
};
