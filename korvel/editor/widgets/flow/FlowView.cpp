#include "editor/widgets/flow/FlowView.h"

#include "editor/widgets/flow/FlowScene.h"

FlowView::FlowView(FlowScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent)
{
    setFrameStyle(QFrame::NoFrame);
    // Contents margins of a frame give way to its frame width whenever the
    // style is applied again; the viewport's margins stay.
    setViewportMargins(10, 10, 10, 10);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHint(QPainter::Antialiasing);
}
