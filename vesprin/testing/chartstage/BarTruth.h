#pragma once

#include "tracegen/TaskRunTrace.h"

#include <QString>
#include <QtGlobal>

#include <vector>

class EventChart;
class QRandomGenerator;
class ViewNode;

// Holds the bars an event chart paints for a node against the runs its tasks truly had,
// pixel column by pixel column of each task row: the columns a run reaches into must be
// painted, and a painted column must lie within one column of a run of its row's task.
class BarTruth
{
public:
    struct Count {
        qint64 expected = 0; // columns that runs reach into
        qint64 missing = 0;  // of these, columns not painted
        qint64 spurious = 0; // painted columns farther than one from every run
        void add(const Count& other);
    };

    BarTruth(EventChart& chart, const ViewNode& node, const std::vector<TaskRunTrace::Run>& runs);

    // Paints the chart's viewport as it stands and counts.
    Count paintAndCount() const;
    // Zooms the chart to a random scale of its axis (the present one, linear or
    // logarithmic) and scrolls it to a random place: around a random event, or anywhere.
    // A logarithmic scale stays where the axis's single-precision positions are finer
    // than a pixel.
    void pickFrame(QRandomGenerator& random) const;
    // The frame as text (the axis, the scale and the scroll offset) with what was counted.
    QString describe(const Count& count) const;

private:
    std::vector<qint64> expectedColumns(int task, int left, int right) const;

    EventChart& chart;
    const ViewNode& node;
    const std::vector<TaskRunTrace::Run>& runs;
};
