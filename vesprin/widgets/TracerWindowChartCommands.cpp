// The main window's commands on node views: arranging and closing them, and the axis
// mode, header mode, vertical lines, zoom and scroll synchronisation of the current
// view's chart, with the command buttons following the view that becomes current.
#include "widgets/TracerWindow.h"

#include "model/Tracer.h"
#include "widgets/NodeViewWindow.h"
#include "widgets/SmartMenu.h"
#include "widgets/ViewerPrompt.h"
#include "widgets/view/ViewRoot.h"

#include <QAction>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>

// Most commands are wired to triggered, which only a user's action or trigger() sends. Scroll
// synchronisation is wired to toggled, which also fires when code changes the check mark, as
// on_subWindowActivated does.
void TracerWindow::connectChartCommands()
{
    connect(actions[ChartMode], &QAction::triggered, this, &TracerWindow::on_action_EventChart_ToggleMode);
    connect(actions[LinearMode], &QAction::triggered, this, &TracerWindow::on_action_EventChart_LinMode);
    connect(actions[LogarithmicMode], &QAction::triggered, this, &TracerWindow::on_action_EventChart_LogMode);
    connect(actions[HeaderMode], &QAction::triggered, this, &TracerWindow::on_action_EventChart_ToggleHeader);
    connect(actions[InternalHeader], &QAction::triggered, this, &TracerWindow::on_action_EventChart_InternalHeader);
    connect(actions[ExternalHeader], &QAction::triggered, this, &TracerWindow::on_action_EventChart_ExternalHeader);
    connect(actions[VerticalLines], &QAction::triggered, this, &TracerWindow::on_action_EventChart_ToggleVerticalLines);
    connect(actions[ZoomIn], &QAction::triggered, this, &TracerWindow::on_action_EventChart_ZoomIn);
    connect(actions[ZoomOut], &QAction::triggered, this, &TracerWindow::on_action_EventChart_ZoomOut);
    connect(actions[ScrollSynchronization], &QAction::toggled, this,
            &TracerWindow::on_action_EventChart_Synchro_toggled);
    connect(actions[TileViewsVertically], &QAction::triggered, this, &TracerWindow::on_action_TileViewsVertically);
    connect(actions[FitViews], &QAction::triggered, this, &TracerWindow::on_action_UnwrapViews_triggered);
    connect(actions[CloseView], &QAction::triggered, this, &TracerWindow::on_action_CloseView_triggered);
    connect(actions[CloseAllViews], &QAction::triggered, this, &TracerWindow::on_action_CloseAllViews_triggered);
    connect(views, &QMdiArea::subWindowActivated, this, &TracerWindow::on_subWindowActivated);
}

// Null when the area has no current sub-window or when that window is not a node view;
// qobject_cast accepts a null pointer. The commands below check for it before they touch a view.
NodeViewWindow* TracerWindow::currentView() const
{
    return qobject_cast<NodeViewWindow*>(views->currentSubWindow());
}

// Serves both the user's choice and updateChartModeActions, which calls it to bring the button in
// line, so the view may be told a mode it already has. The button's icon and text name the mode
// now in force.
void TracerWindow::on_action_EventChart_LinMode()
{
    if (NodeViewWindow* view = currentView())
        view->switchChartMode(true);
    actions[ChartMode]->setIcon(interfaceIcon("mode_lin.png"));
    actions[ChartMode]->setText("Linear Mode");
}

void TracerWindow::on_action_EventChart_LogMode()
{
    if (NodeViewWindow* view = currentView())
        view->switchChartMode(false);
    actions[ChartMode]->setIcon(interfaceIcon("mode_log.png"));
    actions[ChartMode]->setText("Logarithmic Mode");
}

// Without a current view nothing changes, not even the button.
void TracerWindow::on_action_EventChart_ToggleMode()
{
    NodeViewWindow* view = currentView();
    if (!view)
        return;
    // More than one child under the root always leads to linear mode. With one child the mode
    // flips: a linear chart turns logarithmic, a logarithmic one linear.
    if (view->root()->childCount() > 1 || !view->isChartLinear())
        on_action_EventChart_LinMode();
    else
        on_action_EventChart_LogMode();
}

// The mode slots act on currentView(), not on an argument, so a call for a view in the background
// must stop here; otherwise its child count would switch the mode of the view in front.
void TracerWindow::updateChartModeActions(NodeViewWindow* view)
{
    if (!view || view != views->currentSubWindow())
        return;
    // Logarithmic mode is offered only while the root has at most one child. When a second one
    // arrives, the chart goes linear and the action is disabled; a later call that finds one child
    // enables it again, and the chart keeps the mode it reports.
    if (view->root()->childCount() > 1) {
        on_action_EventChart_LinMode();
        actions[LogarithmicMode]->setEnabled(false);
        return;
    }
    actions[LogarithmicMode]->setEnabled(true);
    if (view->isChartLinear())
        on_action_EventChart_LinMode();
    else
        on_action_EventChart_LogMode();
}

// The header mode is held by the tracer, not by a view, so it is stored first and then every node
// view is laid out again, not just the current one.
void TracerWindow::setHeaderMode(bool external)
{
    tracer.setExternalHeader(external);
    if (views->subWindowList().isEmpty())
        return;
    for (NodeViewWindow* view : nodeViews())
        view->relayoutChart();
    actions[HeaderMode]->setIcon(interfaceIcon(external ? "external_header.png" : "internal_header.png"));
    actions[HeaderMode]->setText(external ? "External Header" : "Internal Header");
    actions[HeaderMode]->setToolTip(external ? "External Header (F10)" : "Internal Header (F10)");
}

void TracerWindow::on_action_EventChart_InternalHeader()
{
    setHeaderMode(false);
}

void TracerWindow::on_action_EventChart_ExternalHeader()
{
    setHeaderMode(true);
}

// The mode to flip is read from the tracer, so the button's icon and text are only a display of
// it.
void TracerWindow::on_action_EventChart_ToggleHeader()
{
    setHeaderMode(!tracer.externalHeader());
}

// The icon shows what the next click will do: with the lines on it is the one without lines, and
// the other way round in on_action_EventChart_NoVerticalLines. The chart mode button, by contrast,
// shows the present mode.
void TracerWindow::on_action_EventChart_VerticalLines()
{
    if (NodeViewWindow* view = currentView())
        view->setChartVerticalLines(true);
    actions[VerticalLines]->setIcon(interfaceIcon("vertical_noline_24.png"));
}

void TracerWindow::on_action_EventChart_NoVerticalLines()
{
    if (NodeViewWindow* view = currentView())
        view->setChartVerticalLines(false);
    actions[VerticalLines]->setIcon(interfaceIcon("vertical_line_24.png"));
}

// The view's own flag decides the direction, so views can differ in their lines.
void TracerWindow::on_action_EventChart_ToggleVerticalLines()
{
    NodeViewWindow* view = currentView();
    if (!view)
        return;
    if (view->chartVerticalLines())
        on_action_EventChart_NoVerticalLines();
    else
        on_action_EventChart_VerticalLines();
    // The layout comes after the flag has changed, since the two slots above only set the flag and
    // the icon.
    view->relayoutChart();
}

// After a step in there is something to step back from, so zooming out is enabled without asking
// the chart.
void TracerWindow::on_action_EventChart_ZoomIn()
{
    NodeViewWindow* view = currentView();
    if (!view)
        return;
    view->zoomChartIn();
    actions[ZoomOut]->setEnabled(true);
}

void TracerWindow::on_action_EventChart_ZoomOut()
{
    NodeViewWindow* view = currentView();
    if (!view)
        return;
    // The chart is asked before the step. A click that finds no room to zoom out changes nothing
    // in the chart and only disables the action.
    if (view->chart()->canZoomOut()) {
        view->zoomChartOut();
        actions[ZoomIn]->setEnabled(true);
    } else {
        actions[ZoomOut]->setEnabled(false);
    }
}

// Runs for a click and also when on_subWindowActivated changes the check mark.
void TracerWindow::on_action_EventChart_Synchro_toggled(bool checked)
{
    if (NodeViewWindow* view = currentView())
        view->setChartSynchronized(checked);
}

void TracerWindow::on_action_TileViewsVertically()
{
    const QList<QMdiSubWindow*> windows = views->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    const QRect area = views->viewport()->rect();
    // Integer division drops the remainder: three views in an area 500 pixels high get 166 each,
    // at 0, 166 and 332, and the last 2 pixels stay uncovered. The check for an empty list above
    // also keeps this from dividing by zero.
    const int height = area.height() / windows.size();
    for (int i = 0; i < windows.size(); ++i)
        windows[i]->setGeometry(0, i * height, area.width(), height);
}

// Gives each window the whole viewport, so they lie on top of one another and the active one
// covers the rest. Creation order has no effect on the result here, unlike in the tiling above.
void TracerWindow::on_action_UnwrapViews_triggered()
{
    const QRect area = views->viewport()->rect();
    for (QMdiSubWindow* window : views->subWindowList(QMdiArea::CreationOrder))
        window->setGeometry(0, 0, area.width(), area.height());
}

void TracerWindow::on_action_CloseView_triggered()
{
    if (!views->activeSubWindow())
        return;
    views->closeActiveSubWindow();
    // Asked again after the close, because the area may have activated another window; the
    // sections go off only when none is active.
    if (!views->activeSubWindow())
        setViewSectionsEnabled(false);
}

void TracerWindow::on_action_CloseAllViews_triggered()
{
    // Anything but Yes leaves the views open, so with ConsolePrompt, which declines each question,
    // this command closes nothing.
    if (!prompt.question(tr("Close all open views?")))
        return;
    views->closeAllSubWindows();
    setViewSectionsEnabled(false);
}

void TracerWindow::on_subWindowActivated(QMdiSubWindow* window)
{
    // Qt also sends this signal with a null window when no sub-window is active any more; the
    // buttons then keep their last state.
    auto* view = qobject_cast<NodeViewWindow*>(window);
    if (!view)
        return;
    updateChartModeActions(view);
    actions[ZoomOut]->setEnabled(view->chart()->canZoomOut());
    // A change of the check mark sends toggled, which writes the value back into the current view.
    // That is harmless only because the value was just read from the view that has become current.
    actions[ScrollSynchronization]->setChecked(view->chart()->isScrollSynchronized());
    emit curNode_Changed(view->currentNode(), view);
}

// A changed number of nodes can change the root's child count, on which the choice of modes
// depends.
void TracerWindow::on_view_viewedNodesWasRecounted(NodeViewWindow* view)
{
    updateChartModeActions(view);
}

// The signal does not name its sender, so the current view is asked, whichever view reported the
// change. States other than ContentWider are ignored.
void TracerWindow::on_viewStateChanged(int vsi)
{
    NodeViewWindow* view = currentView();
    if (vsi == NodeViewWindow::ContentWider && view)
        actions[ZoomOut]->setEnabled(view->chart()->canZoomOut());
}
