#pragma once

#include <QtGlobal>

#include <deque>

// Keeps the times of a trace on one course where its counters leave it. The instants
// of a trace (the counter readings of its events, consecutive events that read alike
// being one instant) come in one by one; an instant is placed once the instants after
// it tell how it stands to its neighbours:
// - in order: at the time its counters give (moved on as far as the corrections before
//   it moved the trace);
// - a low counter that passed 2^32 while its high part stayed (the wrapped step is
//   shorter than half the low counter's period): one period later, and every later
//   instant with it;
// - a glitch, a single instant out of order between neighbours that are in order with
//   each other (or before the first, or after the last, one that is out of order), and
//   not followed through a wrap: at its neighbour's time, the later instants keep their
//   own;
// - any other jump back: one usual step (the mean step of the trace so far) after the
//   latest time, and every later instant moved on as far.
// An instant after the last one that lies further ahead than the whole trace before it
// and a million usual steps (after a hundred steps at least) is taken for a glitch too.
// The seconds that the one-counter form counted for a decrease to or from a glitch are
// taken back from the later instants.
class TimeCourse
{
public:
    struct Reading {
        quint64 counted; // the nanoseconds the counters give
        quint32 lowCounter;
        quint32 highCounter;
        // The wraps that the one-counter form has counted with this reading (each a
        // decrease of the high counter, a second); 0 in the two-counter form.
        quint32 countedWraps;
    };

    enum Placement { AsCounted, Wrapped, Glitch, JumpBack };

    struct Placed {
        quint64 ts;
        Placement placement;
        // The part of the step from the latest time that a correction inserted: no task
        // ran in it.
        quint64 inserted;
        bool inRange; // false when the time lies beyond 64 bits
    };

    // The period of the low counter in nanoseconds; 0 without one (its wraps are counted
    // by the clock).
    void setLowCounterPeriod(quint64 nanoseconds) { lowPeriod = nanoseconds; }

    void add(const Reading& reading) { waiting.push_back(reading); }
    bool hasWaiting() const { return !waiting.empty(); }
    // True when the instants after the first waiting one suffice to place it.
    bool canPlace() const;
    // Places the first waiting instant (at the end of the trace, when none follows, too).
    Placed place();

private:
    // A reading moved on as far as the corrections so far, held at 0 and 2^64 - 1.
    quint64 shifted(const Reading& reading) const;
    // Takes back the seconds that the one-counter form counted for a glitch's decreases.
    void forgetGlitchWraps(const Reading& next);
    bool isWrap(const Reading& earlier, quint64 earlierAt, const Reading& later, quint64 laterAt) const;
    bool isFarAhead(quint64 at) const;
    quint64 usualStep() const { return steps > 0 ? stepSum / steps : 0; }

    std::deque<Reading> waiting;
    quint64 lowPeriod = 0;
    quint64 carried = 0; // what the corrections so far add to every reading
    quint64 forgotten = 0; // the wrap seconds taken back from every reading
    bool started = false;
    quint64 latest = 0; // the time of the instant placed last
    Reading latestReading{0, 0, 0, 0}; // the latest one not a glitch
    quint64 stepSum = 0; // the steps between instants placed as counted or wrapped
    quint64 steps = 0;
};
