#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QIODevice;

// Writes synthetic trace files of a project of several nodes. Every node declares
// tasks, hubs and services and records task switches, hub requests, kernel service
// requests, sync and user markers, and the packets that travel from node to node:
// each packet is sent by one node, routed by the next and received by the one after,
// so the files of one project share their packets. The same options give the same bytes.
class SyntheticTrace
{
public:
    struct Options {
        int nodeId = 1;
        int nodeCount = 3;
        qint64 eventCount = 1000; // about this many events; never fewer
        quint32 seed = 1;
        int taskCount = 6; // the kernel, the idle task and the tasks that take turns; at least 2
        // Every event reads random counters, so that no step of the trace keeps a course.
        bool randomCounters = false;
        // Otherwise every n-th event reads random counters (0: none).
        qint64 randomEvery = 0;
    };

    // False when the device does not take all the bytes.
    static bool write(QIODevice& device, const Options& options);
    // Writes node1.trace .. nodeN.trace into the folder; the paths, empty on failure.
    static QStringList writeProject(const QString& folder, int nodeCount, qint64 eventsPerNode, quint32 seed = 1);
    // A node that declares `declared` tasks (IDs 0 up) and then switches once to each of
    // `undeclared` further task IDs that it never declares.
    static bool writeTaskCrowd(QIODevice& device, int declared, int undeclared);
};
