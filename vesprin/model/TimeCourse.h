#pragma once

#include "model/CounterClock.h"
#include "model/SlidingQueue.h"

#include <QtGlobal>

#include <vector>

// Puts the times of a trace's events on one course. Its instants (the counter readings of
// its events, consecutive events that read alike being one instant) come in one by one.
//
// The rule (the plain reading, the steps the counters tell, the order in which ways of
// setting runs aside are weighed, when an instant is decided) and what the counters cannot
// decide: docs/design/vesprin-time-course.md. Here the course is the least-cost path over
// the instants, each step weighed by that order; runs are at most `longestRun` instants,
// and where `decideWithin` instants wait undecided the course up to the last 18 of them is
// taken as if the trace ended there. An instant after a step forward that the low counter
// alone reads, and does not tell, is placed as AfterUntoldGap.
class TimeCourse
{
public:
    static constexpr int longestRun = 8;
    static constexpr int decideWithin = 1024;

    struct Reading {
        quint64 counted; // the nanoseconds the counters give, without wraps
        quint32 lowCounter;
        quint32 highCounter;
    };

    // As the plain reading gives it (wraps included), also after a gap that the low counter
    // alone reads and does not tell; set aside; or held at the time before.
    enum Placement { AsCounted, AfterUntoldGap, SetAside, HeldBack };

    struct Placed {
        quint64 ts;
        Placement placement;
        bool inRange; // false when the time lies beyond 64 bits
    };

    // The trace's counter frequencies: the low counter's period (2^32 counts), or with a
    // single counter, each decrease of which counts one second; and which counter counts
    // the coarser unit.
    void setCounters(const CounterClock& clock);

    void add(const Reading& reading);
    // The trace has ended: decides the instants still waiting.
    void finish();
    bool canPlace() const { return firstUnplaced < decided.size(); }
    // The time of the first decided instant, in the order the instants came.
    Placed place();
    // How many seconds the one-counter form has counted for decreases on the course.
    quint32 countedSeconds() const { return seconds; }

private:
    // The plain step from one reading to a later one.
    struct Step {
        bool wraps;     // moves on by a period (a second, for one counter)
        bool back;      // still lies back after that
        bool told;
        bool highCounterGap; // told by the high counter alone
        quint64 length;      // forward, the period of a wrap included; 0 back
    };
    // What a course costs, compared in this order, the smaller the better.
    struct Cost {
        quint64 untoldSteps = 0;
        quint64 highCounterGaps = 0;
        quint64 runs = 0;
        quint64 setAside = 0;
        quint64 firstKept = 0;
        quint64 span = 0; // the time from the latest kept instant to the course's end
        bool operator<(const Cost& other) const;
    };
    struct Instant {
        Reading reading;
        quint64 untoldUpTo; // steps not told from the trace's first instant up to this one
        Cost cost;          // of the best course from the latest kept instant that keeps this one
        qint64 before;      // the kept instant before it on that course; -1: none (the trace's start)
        Step fromBefore;    // the step from it (none from the trace's start)
    };

    Step step(const Reading& from, const Reading& to) const;
    // Whether the high counter went down (went on) where it counts the coarser unit.
    bool highCounterWentDown(const Reading& from, const Reading& to) const
    {
        return highCounterIsCoarser && to.highCounter < from.highCounter;
    }
    bool highCounterWentOn(const Reading& from, const Reading& to) const
    {
        return highCounterIsCoarser && to.highCounter > from.highCounter;
    }
    // Whether the low counter reads within one step of the high one, as it does where it
    // counts the ticks between the high counter's steps.
    bool countsWithinHighCounterStep(const Reading& reading) const
    {
        return quint64(reading.lowCounter) * highCounterHz < lowCounterHz;
    }
    // Whether the high counter of the coarser unit tells a step forward of `forward` ns.
    bool highCounterTells(const Reading& from, const Reading& to, quint64 forward) const
    {
        return highCounterWentOn(from, to) && forward < longestToldByHighCounter && countsWithinHighCounterStep(from)
            && countsWithinHighCounterStep(to);
    }
    // Weighs the ways to the waiting instant k (its neighbour step given).
    void weigh(size_t k, const Step& fromNeighbour);
    void reweighAll();
    // Whether the reading would take told steps from and to the kept readings beside its
    // run (none at the trace's start or end).
    bool fits(const Reading* before, const Reading& reading, const Reading* after) const;
    // Whether a run may pass over the waiting instants [first, end) between the kept
    // readings beside it, given the counts of steps not told up to each: at most
    // `longestRun` of them, a step not told among them, and none that fits.
    bool mayPassOver(const Reading* before, size_t first, size_t end, const Reading* after, quint64 untoldBefore,
                     quint64 untoldAfter) const;
    // The waiting instant kept last on the best course to the newest instant, -1 for the
    // latest kept one (all waiting instants set aside).
    qint64 lastKeptOfBestEnd() const;
    // Decides the waiting instants up to the kept one k.
    void decideThrough(size_t k);
    void decideEarly();
    // Places the instant on the course, the latest kept one from now on (the one before it
    // on the course was the latest).
    Placed keep(const Instant& instant);
    qint64 indexOf(size_t k) const { return firstWaiting + qint64(k); }

    quint64 period = 0; // of the low counter, or the second of a decrease of one counter
    // The longest step forward the counters tell (exclusive): half the low counter's
    // period, or one second for a single counter.
    quint64 longestTold = 0;
    bool eachDecreaseWraps = false;
    // The high counter runs slower than the low one (two counters, or a low counter running
    // free under a high one): a healthy one never goes down.
    bool highCounterIsCoarser = false;
    quint32 lowCounterHz = 0;
    quint32 highCounterHz = 0;
    // The longest step forward the high counter of the coarser unit tells (exclusive): half
    // its period; 0 where it is not the coarser.
    quint64 longestToldByHighCounter = 0;
    SlidingQueue<Instant> waiting;
    qint64 firstWaiting = 0; // the place of the first waiting instant among all instants
    size_t toldInARow = 0;   // steps told up to the newest instant
    // The decided instants from firstUnplaced on are still to be placed (emptied whenever
    // all are).
    std::vector<Placed> decided;
    size_t firstUnplaced = 0;
    std::vector<char> keptScratch;
    // The latest kept instant, once the course has started.
    bool started = false;
    Reading latestReading{0, 0, 0};
    quint64 latestTime = 0;
    quint64 latestUntoldUpTo = 0;
    Cost latestCost; // of the course up to it
    quint64 carried = 0; // what the wraps and held steps so far add to every reading
    quint32 seconds = 0;
};
