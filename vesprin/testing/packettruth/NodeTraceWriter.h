#pragma once

#include "packettruth/PacketSystem.h"
#include "packettruth/PacketTraffic.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// Writes the trace file of one node of a system: its node, four tasks (kernel, sender,
// receiver, idle) and each other task its flows leave from, and its events
// with the counters of the node's counter form. It tells which record the viewer's
// reader makes of each event: the reader adds a switch to task 0 before a packet or
// kernel event while another task runs, and drops the packet events whose second
// parameter is 0 (hop 0 of the packet numbered 0).
class NodeTraceWriter
{
public:
    // Writes the file; false with the reason in *error when it cannot. `sendingTasks`:
    // the tasks the node's flows leave from (PacketSystem::sendingTasksOf).
    bool write(const QString& path, const SystemNode& node, const std::vector<int>& sendingTasks,
               const std::vector<PlannedEvent>& events, QString* error);

    // Per event, the index of its record in the node's event list; -1 when it makes none.
    std::vector<qint32> recordOf;
    // The number of records the reader makes.
    qint32 recordCount = 0;
    // Per record, the node's clock in ns when it was made (an added switch carries the
    // counters of the event it comes before).
    std::vector<quint64> recordNs;
    // The first record that is not a sync record (a packet event): the records up to it
    // have no time of their own on the node's time line; -1 for none.
    qint32 firstPlainRecord = -1;

private:
    void numberRecords(const SystemNode& node, const std::vector<PlannedEvent>& events);
};
