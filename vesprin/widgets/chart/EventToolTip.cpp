/*
 * Builds the rich text table for one event: the rows every event gets come first, then rows chosen
 * by its type. Names from the trace go through richName on their way into the markup, while
 * numbers are put in directly. The service and target rows take their names from the tables of the
 * node and its project, and an id found nowhere leaves a row with its number.
 */
#include "widgets/chart/EventToolTip.h"

#include "model/Hub.h"
#include "model/Node.h"
#include "model/Project.h"
#include "model/ShownName.h"
#include "model/Task.h"
#include "model/TraceTables.h"

#include <QLocale>

namespace {

QString nsText(quint64 ns)
{
    // A fixed locale keeps the number's form the same whatever locale the machine uses.
    static const QLocale locale(QLocale::C, QLocale::AnyCountry);
    return locale.toString(static_cast<qulonglong>(ns));
}

// A name from a trace file as the tooltip's rich text shows it: cut to what can be
// shown, its characters taken literally.
QString richName(const QString& name)
{
    return shownName(name).toHtmlEscaped();
}

QString imageRow(const char* label, const QString& iconPath, const QString& name)
{
    // All three texts go in with one arg call, so a "%2" inside a name stays as it is; chained
    // calls would fill it in.
    return QString("<tr><td><b>%1</b></td><td><img src='%2'></td><td> %3</td></tr>")
        .arg(label, iconPath, richName(name));
}

// The name of the task or hub the service addresses on the node that holds it.
QString targetName(const Node& target, int service, int id)
{
    // The same id can stand for a task or a hub; the service decides which table is asked. An id
    // missing there gives an empty name.
    if (target.services.value(service).taskTarget) {
        const Task* task = target.tasks.value(id);
        return task ? task->name : QString();
    }
    const Hub* hub = target.hubs.value(id);
    return hub ? hub->name : QString();
}

QString targetRow(const Node& node, const TraceEvent& event)
{
    // The project may be null or lack the node, so membership is asked before nodeById.
    const Node* target = node.project && node.project->containsNodeId(event.nodeId) ? node.project->nodeById(event.nodeId)
                                                                                    : nullptr;
    QString text = QString("<tr><td colspan='2'><b>Task/Hub ID:</b></td><td> [%1]").arg(event.argument2);
    if (target)
        text += richName(targetName(*target, event.argument1, event.argument2));
    if (event.nodeId != node.id) {
        const QString nodeName = target ? richName(target->name) + " " : QString();
        // The name goes in last, so no later arg can fill a percent mark inside it.
        text += QString("   (Node: [%1] %2)").arg(event.nodeId).arg(nodeName);
    }
    return text + "</td></tr>";
}

} // namespace

QString eventToolTip(const Node& node, int index)
{
    const TraceEvent event = node.record(index);
    const SystemEventInfo info = node.traceTables().eventInfo(event.type);
    QString text = "<table>";
    // Indices count from 0 but are shown from 1: index 0 reads #1.
    text += QString("<tr><td colspan='3'>#%1</td></tr>").arg(index + 1);
    text += QString("<tr><td colspan='2'><b>Timestamp:</b></td><td> %1 ns </td></tr>").arg(nsText(event.ts));
    text += QString("<tr><td colspan='2'><b>Duration:</b></td><td> %1 ns </td></tr>").arg(nsText(event.duration));
    text += imageRow("Type:", info.iconPath, info.name);
    // The type decides what the two arguments mean: port and sequence number here, service and
    // target id below. A task switch gets neither row.
    if (event.type == SYNC_MARKER || isPacketEvent(event.type)) {
        text += QString("<tr><td colspan='2'><b>Port ID [Node ID]:</b></td><td>%1 [%2]</td></tr>")
                    .arg(event.argument1)
                    .arg(event.nodeId);
        text += QString("<tr><td colspan='2'><b>Sequence Number:</b></td><td> %1</td></tr>").arg(event.argument2);
    } else if (event.type != L1_TASK_SWITCH) {
        const ServiceInfo service = node.services.value(event.argument1);
        text += imageRow("Service:", service.iconPath, service.name);
        text += targetRow(node, event);
    }
    return text + "</table>";
}
