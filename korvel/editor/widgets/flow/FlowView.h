#pragma once

#include <QGraphicsView>

class FlowScene;

// The view of a flow chart: no frame, the chart drawn smooth from the top left
// corner with a margin of 10 around it,
// all on the background of the chart.
class FlowView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit FlowView(FlowScene *scene, QWidget *parent = nullptr);
};
