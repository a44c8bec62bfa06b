#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <vector>

class TraceRandom;

// Traces of one node whose counters read known true times through each of the counter
// forms a node may have: one counter at 1 kHz that wraps every second (each decrease
// counts one second), a 32-bit low counter running free through 2^32 under a constant
// high counter, or two counters (seconds and the ticks of the current second). Events
// come evenly, exponentially or heavy-tailed apart, in bursts or with idle stretches, at
// any density up to gaps of almost the longest the form can tell (half a period of the
// low counter; for one counter, a second), and runs of bad counter values may replace
// some readings. The same member gives the same bytes.
class CounterForms
{
public:
    enum Form { OneCounter, FreeRunning, TwoCounters };
    // What a bad counter value reads instead of the clock: the first six are those a
    // mixed member draws from; a stuck counter reads the value of the event before the
    // run, and one going back reads the time of half to one and a half of the longest
    // gap earlier (one such span for the whole run).
    enum BadKind { AllOnesHigh, RandomHigh, RandomLow, RandomBoth, RisingHigh, Zero, Stuck, GoingBack };
    static constexpr int mixedBadKinds = 6;
    static constexpr int badKinds = 8;
    // How the gaps between bursts are drawn from the member's range: evenly; as the
    // shortest plus an exponential part whose mean is a quarter of the range; or
    // heavy-tailed (Pareto, shape 1.5, from the shortest) - the last two cut at the longest.
    enum GapShape { EvenGaps, ExponentialGaps, HeavyTailedGaps };
    // Where each run of bad values stands.
    enum RunPlace { Anywhere, BesideWrap, AtFirstEvent, AtLastEvent };

    struct Member {
        Form form = FreeRunning;
        quint32 lowCounterHz = 1000000000; // 0 for one counter
        quint32 highCounterHz = 1;
        int events = 1000;
        // The gaps between bursts (between events, for bursts of one), as parts of the
        // longest gap the form can tell, drawn evenly from this range.
        double shortestGap = 0.01;
        double longestGap = 0.5;
        // Events come in bursts of 1 to this many, 1 to 2 counter ticks apart.
        int largestBurst = 1;
        int badRuns = 0;     // runs of 1 to 8 bad values, each well apart from the others
        quint32 seed = 1;
        GapShape gapShape = EvenGaps;
        // After each stretch of 5 to 200 events, an idle stretch of gaps of 20 % to 98 %
        // of the longest the form can tell that spans this many periods of the wrapping
        // counter (seconds, for one counter) or a little more; 0: none.
        int idlePeriods = 0;
        bool startNearWrap = false; // the first event lies a few gaps before a wrap
        int badKind = -1;           // of every bad value; -1: drawn per run among the first six
        RunPlace runPlace = Anywhere;
        int shortestRun = 1;
    };

    // The families of the side-by-side sweep: healthy ones (no bad value) and faulty ones
    // (runs of bad values of one kind, or of any kind at one place).
    enum Family {
        EvenFamily, ExponentialFamily, HeavyTailedFamily, BurstFamily, IdleFamily, NearTheLimitFamily,
        NearAWrapFamily, AllOnesFamily, RandomHighFamily, RandomLowFamily, RandomBothFamily, RisingHighFamily,
        ZeroFamily, StuckFamily, GoingBackFamily, BesideAWrapFamily, AtTheFirstEventFamily,
        AtTheLastEventFamily, LongestRunsFamily, families
    };
    static const char* familyName(Family family);
    static bool isHealthy(Family family) { return family < AllOnesFamily; }
    // A member of the family: its form and rate, 10 to 100,000 events and its gaps drawn
    // as in draw().
    static Member drawOf(Family family, quint32 seed);

    // One event as the generator wrote it.
    struct Logged {
        qint64 trueNs;
        bool bad; // its counters read a bad value
    };

    // A member drawn at random: its form and rate, 10 to 100,000 events, gaps from 0.2 %
    // to 98 % of the longest the form can tell (0.1 % to 49 % of a wrapping counter's
    // period), evenly or in bursts of up to 50 events, and in half of them runs of bad
    // values.
    static Member draw(quint32 seed);
    // A member of the form with these events, gaps and bursts, without bad values.
    static Member of(Form form, quint32 lowCounterHz, int events, double shortestGap, double longestGap,
                     int largestBurst = 1);
    static QString describe(const Member& member);

    explicit CounterForms(const Member& member);

    const Member& drawn() const { return member; }
    QByteArray document() const { return bytes; }
    const QVector<Logged>& logged() const { return events; }
    // The longest gap between two events that the form can tell from a jump back, in
    // nanoseconds (exclusive): half the low counter's period, or one second.
    qint64 longestGapNs() const;
    // One count of the finest counter, in nanoseconds (rounded up).
    qint64 tickNs() const;
    // How far the reader's times (relTs of each record, in file order) lie at most from
    // the true times of the events that are not bad, beyond one tick, both counted from
    // the first event that is not bad; -1 when the records do not match the events.
    qint64 excessError(const QVector<qint64>& relTs) const;

private:
    struct FormCounters {
        quint64 low;
        quint64 high;
    };
    std::vector<qint64> trueTimes(TraceRandom& random) const;
    qint64 bootNs(TraceRandom& random) const;
    void placeRuns(TraceRandom& random, const std::vector<qint64>& times, const std::vector<FormCounters>& readings,
                   std::vector<int>* badKind, std::vector<int>* runStart) const;

    Member member;
    QByteArray bytes;
    QVector<Logged> events;
};
