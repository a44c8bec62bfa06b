#pragma once

#include <QtGlobal>

#include <vector>

class QIODevice;

// Trace files of one node whose task runs are known: stretches of events, each at its
// own density (bursts, busy and idle stretches), in which tasks take turns in runs of
// the stretch's length. A run starts with a switch to a task other than the one before;
// the events inside it are the running task's service requests, sync markers and user
// markers, none of which ends the run. The last event switches once more and ends the
// last run. Times come from a 1 GHz low counter under a 1 Hz high counter.
class TaskRunTrace
{
public:
    struct Stretch {
        qint64 events = 0;
        qint64 shortestGap = 1; // ns between two events, drawn uniformly; at least 1
        qint64 longestGap = 1;
        qint64 runLength = 0; // ns a task runs before another takes over; 0: at every event
    };
    struct Options {
        quint32 seed = 1;
        int taskCount = 2; // tasks 1 .. taskCount take turns; at least 2
        std::vector<Stretch> stretches;
    };
    // One run of a task: from the event that switched to it to the event that switched
    // away, by time (ns after the first event) and by event index.
    struct Run {
        int task;
        qint64 start;
        qint64 end;
        int firstEvent;
        int endEvent;
    };

    // Writes the trace and gives its runs in order; false when the device does not take
    // all the bytes.
    static bool write(QIODevice& device, const Options& options, std::vector<Run>& runs);
    // A trace of about this many events in 1 to 8 stretches of random density and run
    // length (from a run per event to runs of many events), with 2 to 40 tasks.
    static Options random(quint32 seed, qint64 events);
};
