#pragma once

#include <QtGlobal>

// Turns the two raw hardware counters of an event into nanoseconds, in exact integer
// arithmetic. With a low-counter frequency the time is high / highHz + low / lowHz
// seconds; without one (lowHz 0) only the high counter runs and each decrease of it
// counts one more elapsed second.
class CounterClock
{
public:
    void setFrequencies(quint32 lowHz, quint32 highHz);

    // The timestamp of one event, truncated toward zero; highHz must not be 0.
    quint64 nanoseconds(quint32 lowCounter, quint32 highCounter);

    // A timestamp that came out below the earlier one it must follow (a counter wrapped
    // or was reset between the two) moved on by one period of the wrapping counter, and
    // to `earlier` itself if that is still not enough.
    quint64 corrected(quint64 timestamp, quint64 earlier) const;

    quint32 lowCounterHz = 0;
    quint32 highCounterHz = 0;
    quint32 wraps = 0;
    quint32 lastHighCounter = 0;

private:
    // Nanoseconds per count when a frequency divides 10^9, as it mostly does; else 0.
    quint64 highStep = 0;
    quint64 lowStep = 0;
};
