#pragma once

#include <QtGlobal>

// Turns the two raw hardware counters of an event into nanoseconds, in exact integer
// arithmetic. With a low-counter frequency the time is high / highHz + low / lowHz
// seconds; without one (lowHz 0) only the high counter runs and each decrease of it
// counts one more elapsed second. Where the times of a trace go back, the clock moves
// them on, and every later time as far (see corrected).
class CounterClock
{
public:
    void setFrequencies(quint32 lowHz, quint32 highHz);

    // The timestamp of one event, truncated toward zero and moved on as far as the
    // corrections before it moved the trace; false when that lies beyond 64 bits.
    // highHz must not be 0.
    bool nanoseconds(quint32 lowCounter, quint32 highCounter, quint64* timestamp);

    // A timestamp that came out below the earlier one it must follow (a counter wrapped
    // or was reset between the two, or gave a broken value before) moved on by one
    // period of the wrapping counter, and to `earlier` itself if that is still not
    // enough. The move is carried forward: every later timestamp is moved as far, so
    // that the events after a jump keep their own spacing.
    quint64 corrected(quint64 timestamp, quint64 earlier);

    quint32 lowCounterHz = 0;
    quint32 highCounterHz = 0;
    quint32 wraps = 0;
    quint32 lastHighCounter = 0;
    quint64 carried = 0; // what the corrections so far add to every timestamp

private:
    // The timestamp as the counters give it, before any correction.
    quint64 countedNanoseconds(quint32 lowCounter, quint32 highCounter);

    // Nanoseconds per count when a frequency divides 10^9, as it mostly does; else 0.
    quint64 highStep = 0;
    quint64 lowStep = 0;
};
