#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

// Traces of one node whose counters read known true times through each of the counter
// forms a node may have: one counter at 1 kHz that wraps every second (each decrease
// counts one second), a 32-bit low counter running free through 2^32 under a constant
// high counter, or two counters (seconds and the ticks of the current second). Events
// come evenly or in bursts, at any density up to gaps of almost the longest the form
// can tell (half a period of the low counter; for one counter, a second), and runs of bad
// counter values may replace some readings. The same member gives the same bytes.
class CounterForms
{
public:
    enum Form { OneCounter, FreeRunning, TwoCounters };
    // What a bad counter value reads instead of the clock.
    enum BadKind { AllOnesHigh, RandomHigh, RandomLow, RandomBoth, RisingHigh, Zero, badKinds };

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
    };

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

    QByteArray document() const { return bytes; }
    const QVector<Logged>& logged() const { return events; }
    // The longest gap between two events that the form can tell from a jump back, in
    // nanoseconds (exclusive): half the low counter's period, or one second.
    qint64 longestGapNs() const;
    // One count of the finest counter, in nanoseconds (rounded up).
    qint64 tickNs() const;
    // How far the reader's times (relTs of each record, in file order) lie at most from
    // the true times of the events that are not bad, beyond one tick; -1 when the
    // records do not match the events.
    qint64 excessError(const QVector<qint64>& relTs) const;

private:
    Member member;
    QByteArray bytes;
    QVector<Logged> events;
};
