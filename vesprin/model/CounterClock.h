#pragma once

#include <QtGlobal>

// Turns the two raw hardware counters of an event into nanoseconds, in exact integer
// arithmetic. With a low-counter frequency the time is high / highHz + low / lowHz
// seconds; without one (lowHz 0) only the high counter runs, high / highHz seconds. The
// wraps of the counters (with one counter, each decrease of it counts one more elapsed
// second) and the events set aside from the course of a trace are its TimeCourse's.
class CounterClock
{
public:
    void setFrequencies(quint32 lowHz, quint32 highHz);

    // The timestamp of one event as its counters give it, truncated toward zero (below
    // 2^64), without wraps. highHz must not be 0.
    quint64 nanoseconds(quint32 lowCounter, quint32 highCounter) const;
    // How many nanoseconds the low counter takes to pass 2^32; 0 without one.
    quint64 lowCounterPeriod() const;
    // How many nanoseconds the high counter takes to pass 2^32 (below 2^64 from 1 Hz on).
    quint64 highCounterPeriod() const;
    // How many nanoseconds one count of the finest counter takes (the low one, else the
    // high one): the least step forward of the trace's times; 0 without frequencies.
    double tickNanoseconds() const;

    quint32 lowCounterHz = 0;
    quint32 highCounterHz = 0;
    quint32 wraps = 0; // the seconds counted for decreases of a single counter

private:
    // Nanoseconds per count when a frequency divides 10^9, as it mostly does; else 0.
    quint64 highStep = 0;
    quint64 lowStep = 0;
};
