// The information table of one event: its type by name and icon, the service it
// concerns, the task or hub it names (also on another node of the project), the
// sender and sequence number of a packet, the values of a user marker, and the task
// in effect.
#include "model/Hub.h"
#include "model/InfoTable.h"
#include "model/Node.h"
#include "model/Project.h"
#include "model/ShownName.h"
#include "model/Task.h"

namespace {

QIcon iconOf(const QPixmap& pixmap)
{
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

InfoRow eventCategoryRow(const TraceEvent& event)
{
    if (event.sync == 0)
        return {"Category", "TASK_EVENT", TracerItem::categoryIcon(TracerItem::TASK_EVENT)};
    if (event.type == USER_MARKER)
        return {"Category", "USER_MARKER", QIcon(":/sysevents/resources/user_marker.png")};
    return {"Category", "SYNC_MARKER", QIcon(":/interface/resources/sync_marker_icon.png")};
}

InfoRow typeRow(const TraceEvent& event, const TraceTables& tables)
{
    const SystemEventInfo info = tables.eventInfo(event.type);
    return {"Type", info.name, iconOf(info.icon)};
}

QString taskName(const Node& node, int localId)
{
    const auto task = node.tasks.value(localId);
    return task ? task->name : QString();
}

QString hubName(const Node& node, int localId)
{
    const auto hub = node.hubs.value(localId);
    return hub ? hub->name : QString();
}

// The task or own hub of a node that a service request names, by the service's target.
QString targetName(const Node& node, int serviceId, int localId)
{
    return node.services.value(serviceId).taskTarget ? taskName(node, localId) : hubName(node, localId);
}

const Node* projectNode(const Node& node, int nodeId)
{
    return node.project && node.project->containsNodeId(nodeId) ? node.project->nodeById(nodeId) : nullptr;
}

// "[id] name"; names come from trace files and are inserted in one pass.
QString localReference(int localId, const QString& name)
{
    return QString("[%1] %2").arg(QString::number(localId), shownName(name));
}

QString onNode(int localId, const QString& name, int nodeId, const Node* other)
{
    const QString nodePart = other ? shownName(other->name) + ' ' : QString();
    return QString("[%1] %2   (Node: [%3] %4)")
        .arg(QString::number(localId), shownName(name), QString::number(nodeId), nodePart);
}

// The task or hub in the second argument, on the event's own node or on another one.
QString entityReference(const Node& node, const TraceEvent& event)
{
    if (event.nodeId == node.id)
        return localReference(event.argument2, targetName(node, event.argument1, event.argument2));
    const Node* other = projectNode(node, event.nodeId);
    const QString name = other ? targetName(*other, event.argument1, event.argument2) : QString();
    return onNode(event.argument2, name, event.nodeId, other);
}

// The sending task of a packet, always looked up through the project.
QString senderReference(const Node& node, const TraceEvent& event)
{
    const Node* sender = projectNode(node, event.nodeId);
    const QString name = sender ? taskName(*sender, event.argument1) : QString();
    return onNode(event.argument1, name, event.nodeId, sender);
}

QString sequenceNumber(qint32 argument2)
{
    const quint32 value = quint32(argument2);
    return QString("%1 (%2)").arg(value & 0xFFFF).arg(value >> 16);
}

} // namespace

void Task::showEventInfo(QTableWidget* table, int index)
{
    if (!table)
        return;
    const TraceEvent event = node->record(index);
    const TraceTables& tables = node->traceTables();
    QVector<InfoRow> rows = {eventCategoryRow(event),
                             {"Timestamp", nanoseconds(event.ts)},
                             {"Duration", nanoseconds(event.duration)}};
    if (!event.nodeIdValid) {
        rows.append({"Argument 1", QString::number(event.argument1), QIcon(), true});
        rows.append({"Argument 2", QString::number(event.argument2), QIcon(), true});
    } else if (event.type == USER_MARKER) {
        rows.append({"User Defined Value 1", QString::number(event.argument1)});
        rows.append({"User Defined Value 2", QString::number(event.argument2)});
    } else if (isIndexedPacketEvent(event.type)) {
        rows.append(typeRow(event, tables));
        rows.append({"Sender Task", senderReference(*node, event)});
        rows.append({"Sequence Number", sequenceNumber(event.argument2)});
    } else {
        rows.append(typeRow(event, tables));
        if (event.type != L1_TASK_SWITCH) {
            const ServiceInfo service = node->services.value(event.argument1);
            rows.append({"Service", shownName(service.name), iconOf(tables.serviceIcon(service))});
        }
        rows.append({"Task/Hub ID", entityReference(*node, event)});
    }
    rows.append({"Current Task", localReference(event.taskId, name)});
    writeInfoTable(table, rows);
}
