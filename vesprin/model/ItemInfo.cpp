// The information tables of projects, nodes, their task and hub lists, tasks and hubs,
// and of a range of a node's events, as the property browser shows them.
#include "model/Hub.h"
#include "model/InfoTable.h"
#include "model/Node.h"
#include "model/Project.h"
#include "model/ShownName.h"
#include "model/Task.h"

#include <QMetaEnum>

namespace {

InfoRow categoryRow(TracerItem::TracerItemCategory category)
{
    // The name comes from the enum's meta-object, so the row shows the enumerator as spelled in
    // the code. For a value without an enumerator the key is null and the text stays empty.
    const char* name = QMetaEnum::fromType<TracerItem::TracerItemCategory>().valueToKey(category);
    return {"Category", QString::fromLatin1(name), TracerItem::categoryIcon(category)};
}

QString sourceName(TraceSource source)
{
    switch (source) {
    case FROM_TRACER: return "FROM_TRACER";
    case FROM_CMDLINE: return "FROM_CMDLINE";
    case FROM_RECEIVER: return "FROM_RECEIVER";
    }
    // Reached only by a value outside the enumerators above, which gives an empty cell.
    return QString();
}

QString roleName(Task::TaskRole role)
{
    switch (role) {
    case Task::KERNEL: return "KERNEL";
    case Task::IDLE: return "IDLE";
    case Task::TX_TASK: return "TX_TASK";
    case Task::RX_TASK: return "RX_TASK";
    case Task::ISR: return "ISR";
    case Task::USER_TASK: return "USER_TASK";
    case Task::UNKNOWN: return "UNKNOWN";
    }
    return QString();
}

quint64 distance(quint64 a, quint64 b)
{
    // The smaller value is subtracted from the larger one because an unsigned difference would
    // wrap: 3 and 5 give 2 in either order.
    return a > b ? a - b : b - a;
}

} // namespace

void Project::showInfo(TracerItemCategory, QTableWidget* table, int, int)
{
    // No null check is needed here, since writeInfoTable ignores a null table.
    writeInfoTable(table, {categoryRow(PROJECT),
                           {"Path", folder},
                           {"Nodes", QString::number(nodes.size())}});
}

void Node::showInfo(TracerItemCategory category, QTableWidget* table, int data1, int data2)
{
    // The same node answers for its own entry, its two lists and a range of its events, so the
    // category selects the table. Only the range uses data1 and data2, as its first and last event
    // index.
    switch (category) {
    case NODE: showNodeInfo(table); break;
    case TASKS: showTasksInfo(table); break;
    case HUBS: showHubsInfo(table); break;
    case TASK_EVENT_RANGE: showEventRangeInfo(table, data1, data2); break;
    default: break;
    }
}

void Node::showNodeInfo(QTableWidget* table)
{
    // The first arg() fills %1 with the number of index entries, where packets sharing a key count
    // separately; the second call fills %2 and %3 together.
    const QString syncMarkers = QString("%1 [%2 - %3]")
                                    .arg(packetIndex.size())
                                    .arg(QString::number(lowestPacket), QString::number(highestPacket));
    writeInfoTable(table, {categoryRow(NODE),
                           {"Trace File", fileName},
                           {"Source", sourceName(source)},
                           {"Name", shownName(name)},
                           {"ID", QString::number(id)},
                           {"Tasks", QString::number(tasks.size())},
                           {"Hubs", QString::number(hubs.size())},
                           {"Events", QString::number(eventCount())},
                           {"SyncMarkes", syncMarkers}});
}

void Node::showTasksInfo(QTableWidget* table)
{
    writeInfoTable(table, {categoryRow(TASKS),
                           {"Tasks", QString::number(tasks.size())}});
}

void Node::showHubsInfo(QTableWidget* table)
{
    writeInfoTable(table, {categoryRow(HUBS),
                           {"Hubs", QString::number(hubs.size())}});
}

// From the first selected event to the start of the event after the selection, or to
// the last event's own time when the selection ends the trace.
void Node::showEventRangeInfo(QTableWidget* table, int first, int last)
{
    // With ten events, the range 3 to 5 ends at the start of event 6, so the duration of event 5
    // is included. The range 7 to 9 has no following event and ends at event 9 itself. Both
    // indexes must be valid, as the events are read before the table is tested for null.
    const int end = last + 1 < eventCount() ? last + 1 : last;
    const quint64 duration = distance(events.at(end).ts, events.at(first).ts);
    // Both ends count, so 3 to 5 gives 3 events.
    const qint64 selected = qAbs(qint64(last) - qint64(first)) + 1;
    writeInfoTable(table, {categoryRow(TASK_EVENT_RANGE),
                           {"Selected", QString::number(selected)},
                           {"Total duration", nanoseconds(duration)}});
}

void Task::showInfo(TracerItemCategory category, QTableWidget* table, int data1, int)
{
    // For an event, data1 is its index in the node's records, which showEventInfo reads through
    // the node; a task's own table needs no index.
    switch (category) {
    case TASK: showTaskInfo(table); break;
    case TASK_EVENT: showEventInfo(table, data1); break;
    default: break;
    }
}

void Task::showTaskInfo(QTableWidget* table)
{
    // A negative ID is shown as a question mark instead of a number.
    writeInfoTable(table, {categoryRow(TASK),
                           {"Name", shownName(name)},
                           {"ID", id < 0 ? QString("?") : QString::number(id)},
                           {"Task Role", roleName(role)}});
}

void Hub::showInfo(TracerItemCategory, QTableWidget* table, int, int)
{
    // The category is fixed to HUB, so a hub constructed as REMOTE_HUB shows the same category row
    // as one in the tree.
    writeInfoTable(table, {categoryRow(HUB),
                           {"Name", shownName(name)},
                           {"ID", QString::number(id)}});
}
