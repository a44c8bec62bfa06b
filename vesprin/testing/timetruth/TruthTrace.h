#pragma once

#include "timetruth/CounterForm.h"

#include <QByteArray>
#include <QString>

#include <vector>

// One event element of a generated trace: what the file says and what the generator
// knows of it.
struct TruthEvent {
    qint32 type = 0;
    qint32 param1 = 0;
    qint32 param2 = 0;
    Counters counters;    // as written, broken where `bad` is set
    quint64 trueTicks = 0; // the event's true time, in ticks since the counters were zero
    bool bad = false;
};

// One record that the reader makes of the events: the element it comes from and
// whether it is a sync record. A packet event read while a task other than 0 is in
// effect makes two records, an implicit switch to task 0 first.
struct TruthRecord {
    int element = 0;
    bool sync = false;
};

// A one-node trace whose every event's true time is known.
class TruthTrace
{
public:
    explicit TruthTrace(const CounterForm& form)
        : form(form)
    {
    }

    // The trace file: one element per line, the events from line firstEventLine on.
    QByteArray document() const;
    static constexpr int firstEventLine = 10;
    static int lineOf(int element) { return firstEventLine + element; }

    std::vector<TruthRecord> records() const;
    quint64 trueNanoseconds(int element) const { return form.nanoseconds(form.readingOf(events[element].trueTicks)); }

    // The readings that the plain rule gives the records, in ticks: with one counter
    // each decrease of the high counter adds one second; with a low counter a reading
    // below that of the latest record without sync adds one period, for good.
    std::vector<qint64> plainReadings(const std::vector<TruthRecord>& records) const;

    CounterForm form;
    std::vector<TruthEvent> events;
};

// The event types the generator writes.
namespace TruthEventType {
constexpr qint32 taskSwitch = 0;
constexpr qint32 serviceRequest = 1;
constexpr qint32 serviceCompleted = -1;
constexpr qint32 syncMarker = 3;
constexpr qint32 packetSending = 4;
constexpr qint32 userMarker = 16;
bool isSync(qint32 type);
bool switchesToTaskZeroFirst(qint32 type);
}
