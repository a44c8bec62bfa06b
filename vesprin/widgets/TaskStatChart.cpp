/*
 * Turns the task percentages of one node into rows of geometry and text, and paints them. Two
 * Tracer signals choose the node; both lead to on_curNode_Changed, which stores a weak reference,
 * moves the removal connection to the node's project and asks for a repaint. Rows are not cached:
 * each paint computes them afresh from the node and the current width.
 */
#include "widgets/TaskStatChart.h"

#include "model/Node.h"
#include "model/Project.h"
#include "model/ShownName.h"
#include "model/Task.h"
#include "model/Tracer.h"
#include "widgets/NodeViewWindow.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

namespace {

const int firstRowTop = 6;
const int rowPitch = 18;
const int barLeft = 100;
const int barHeight = 16;

} // namespace

TaskStatChart::TaskStatChart(Tracer& tracer, QWidget* parent)
    : QWidget(parent)
{
    connect(&tracer, &Tracer::curTracerItem_Changed, this, &TaskStatChart::on_curTracerItem_Changed);
    connect(&tracer, &Tracer::curNode_Changed, this, &TaskStatChart::on_curNode_Changed);
}

void TaskStatChart::on_curTracerItem_Changed(TracerItem* tracerItem, TracerItem::TracerItemCategory category, int,
                                             int)
{
    if (category != TracerItem::NODE)
        return;
    // A failed cast gives null, which empties the chart.
    on_curNode_Changed(dynamic_cast<Node*>(tracerItem), nullptr);
}

void TaskStatChart::on_curNode_Changed(Node* shown, NodeViewWindow*)
{
    node = shown && shown->project ? shown->project->guarded(shown) : QWeakPointer<Node>();
    // Only the shown node's project is listened to, so the former connection goes first.
    disconnect(removals);
    if (shownNode())
        removals = connect(shown->project, &Project::nodeWasRemoved, this, &TaskStatChart::on_nodeWasRemoved);
    update();
}

void TaskStatChart::on_nodeWasRemoved()
{
    // The removal may be of another node in the project; only an expired reference calls for a
    // repaint.
    if (!shownNode())
        update();
}

QVector<TaskStatChart::Row> TaskStatChart::rows(int width) const
{
    QVector<Row> found;
    const QSharedPointer<Node> shown = node.toStrongRef();
    if (!shown)
        return found;
    for (const Task* task : shown->hasPriorities ? shown->tasksByPriority : shown->tasks.byAscendingId()) {
        if (task->percent == 0.0f)
            continue;
        Row row;
        // Counts the rows found, not the tasks, so a skipped task leaves no gap: the third row is
        // at 6 + 2 * 18 = 42.
        row.top = firstRowTop + found.size() * rowPitch;
        // The 108 is the 100 left of the bar plus 8 to its right: at width 308, 25 % gives 25 *
        // 200 / 100 = 50 pixels.
        row.barLength = static_cast<int>(task->percent * (width - 108) / 100);
        row.color = task->color;
        // The name goes in last, so a %1 inside it is not taken for a placeholder.
        row.label = QString("[%1] %2").arg(task->id).arg(shownName(task->name));
        row.percent = QString::number(task->percent, 'f', 2) + "%";
        found << row;
    }
    return found;
}

void TaskStatChart::paintEvent(QPaintEvent* event)
{
    if (!shownNode())
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), QApplication::style()->standardPalette().color(QPalette::Current, QPalette::Window));
    const int w = width();
    for (const Row& row : rows(w)) {
        painter.setPen(Qt::lightGray);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(barLeft, row.top, w - 108, barHeight);
        painter.setPen(Qt::black);
        painter.setBrush(row.color);
        painter.drawRect(barLeft, row.top, row.barLength, barHeight);
        // A name longer than its column ends in an ellipsis rather than a cut glyph.
        const QRect labelRect(5, row.top, 90, rowPitch);
        painter.drawText(labelRect, Qt::AlignLeft,
                         painter.fontMetrics().elidedText(row.label, Qt::ElideRight, labelRect.width()));
        // The text ends at w - 11, 3 pixels inside the frame's right edge at w - 8.
        painter.drawText(QRect(105, row.top + 1, w - 116, rowPitch), Qt::AlignRight, row.percent);
    }
}
