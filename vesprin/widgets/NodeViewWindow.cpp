/*
 * Keeps selector, event list and chart on the same current node. addNode stores a state under the
 * node's file name, registers the node with the root and announces it through the root's
 * currentNodeWasChanged; on_currentNodeWasChanged answers by swapping the list's model and
 * restoring its scroll position and selection. Scrolling and selecting in the list or the chart
 * reach the other by signals, and checks on both paths stop the echo. The chart holds a pointer to
 * the states, so they have to outlive it.
 */
#include "widgets/NodeViewWindow.h"

#include "model/Node.h"
#include "model/Project.h"
#include "model/Task.h"
#include "model/Tracer.h"
#include "widgets/view/EventListModel.h"
#include "widgets/view/ViewRoot.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableView>

namespace {

const char* const viewIcon = ":/interface/resources/view_16.png";
const char* const nodeViewIcon = ":/interface/resources/node_view_16.png";
const char* const closeIcon = ":/interface/resources/close_16.png";
// In pixels. rowsInList divides by it, so the rows must really have this height; createEventList
// sees to that.
const int listRowHeight = 18;

} // namespace

const int NodeViewWindow::listColumnWidths[6] = {50, 90, 25, 45, 55, 80};

NodeViewWindow::NodeViewWindow(Tracer& tracer, ViewerPrompt& prompt, Project* project, int number, QWidget* parent)
    : ViewWindow(parent)
    , tracer(tracer)
    , viewProject(project)
    , projectFolder(project->folder)
    , number(number)
{
    // Lets the enum travel as an argument of viewStateChanged through queued connections.
    qRegisterMetaType<NodeViewWindow::ViewStateItem>();
    setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(title());
    setWindowIcon(QIcon(nodeViewIcon));
    resize(700, 500);

    action = new QAction(QIcon(viewIcon), title(), this);
    selector = new QComboBox;
    // The order matters from here on: the chart takes the root and the states, layOut places list
    // and chart, and connectParts needs all of them to exist.
    createEventList();
    viewRoot.reset(new ViewRoot(prompt));
    eventChart = new EventChart(tracer, viewRoot.data(), &states, projectFolder, this);
    layOut();
    connectParts();
}

NodeViewWindow::~NodeViewWindow()
{
    // Sent while every part still exists, so a receiver can still ask the view for them. After
    // that the view's own signals are cut, and the teardown below reaches nobody through them.
    emit viewClosing(this);
    disconnect(this, nullptr, nullptr, nullptr);
    // The chart reads the root and the states: it goes first.
    delete eventChart;
    eventChart = nullptr;
    // The list gives up its model before the states that hold the models are cleared.
    list->setModel(nullptr);
    viewRoot.reset();
    states.clear();
}

QString NodeViewWindow::title() const
{
    // Folder "demo" gives "demo" for number 0 and "demo (2)" for number 2.
    return number == 0 ? projectFolder : QString("%1 (%2)").arg(projectFolder).arg(number);
}

void NodeViewWindow::setViewNumber(int value)
{
    number = value;
    action->setText(title());
    setWindowTitle(title());
}

void NodeViewWindow::createEventList()
{
    list = new QTableView;
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Fixed before any model arrives: fixing it afterwards walks every row. The header
    // takes no row height below its minimum, which the style makes larger than ours.
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->verticalHeader()->setMinimumSectionSize(listRowHeight);
    list->verticalHeader()->setDefaultSectionSize(listRowHeight);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setMinimumSectionSize(16);
    list->horizontalHeader()->setStretchLastSection(true);
    list->resize(345, 210);
    setListColumnWidths();
}

// The columns keep their usual widths, made wider where the numbers of the node shown
// would not fit them.
void NodeViewWindow::setListColumnWidths()
{
    const auto* model = qobject_cast<const EventListModel*>(list->model());
    // With a focus margin of 2 the padding is 2 * (2 + 1) + 4 = 10. A widest text of 52 pixels
    // then needs 62, so the first column grows from 50 to 62, while a text of 30 leaves it at 50.
    // Without a model, as on the call from createEventList, the usual widths apply.
    const int padding = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 4;
    for (int column = 0; column < 6; ++column) {
        const QString widest = model ? model->widestText(column) : QString();
        const int needed = widest.isEmpty() ? 0 : list->fontMetrics().horizontalAdvance(widest) + padding;
        list->setColumnWidth(column, qMax(listColumnWidths[column], needed));
    }
}

void NodeViewWindow::layOut()
{
    splitter = new QSplitter;
    closeButton = new QPushButton(QIcon(closeIcon), QString());
    closeButton->setFlat(true);
    closeButton->setToolTip(tr("Close Node"));
    counter = new QLabel("0");
    counter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    counter->setMargin(6);
    counter->setScaledContents(true);
    counter->setToolTip(tr("Number of open Nodes in the View"));

    auto* row = new QHBoxLayout;
    row->addWidget(counter, 0);
    row->addWidget(selector, 1);
    row->addWidget(closeButton, 0);
    auto* container = new QWidget;
    auto* column = new QVBoxLayout(container);
    column->setSpacing(2);
    column->setContentsMargins(2, 2, 2, 2);
    column->addLayout(row);
    column->addWidget(list, 1);
    // Sized before its width is read for the splitter: with the window at the 700 pixels set in
    // the constructor, the list side gets 370 and the chart 330.
    container->resize(370, 215);

    splitter->addWidget(container);
    splitter->addWidget(eventChart);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The list keeps its own width; the chart takes the rest.
    splitter->setSizes({container->width(), width() - container->width()});
    setWidget(splitter);
}

void NodeViewWindow::connectParts()
{
    connect(viewProject, &Project::nodeUnderRemoving, this, &NodeViewWindow::on_nodeUnderRemoving);
    connect(viewProject, &Project::projectUnderRemoving, this, &NodeViewWindow::on_projectUnderRemoving);
    connect(selector, &QComboBox::currentTextChanged, this,
            &NodeViewWindow::on_currentIndexChanged);
    connect(closeButton, &QPushButton::clicked, this, &NodeViewWindow::on_closeNodeBtn_clicked);
    connect(viewRoot.data(), &ViewRoot::currentNodeWasChanged, this, &NodeViewWindow::on_currentNodeWasChanged);
    connect(action, &QAction::triggered, this, &NodeViewWindow::on_action_View_triggered);
    connect(eventChart, &EventChart::eventChartStateChanged, this, &NodeViewWindow::on_eventChartStateChanged);
    connect(eventChart, &EventChart::selectionWasChanged, this, &NodeViewWindow::on_selectionWasChangedOutside);
    connect(this, &NodeViewWindow::selectionWasChanged, eventChart, &EventChart::on_selectionWasChangedOutside);
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, &NodeViewWindow::on_eventListScrolled);
    connect(this, &NodeViewWindow::eventListScrolled, eventChart, &EventChart::on_eventListScrolled);
    connect(eventChart, &EventChart::eventChartScrolled, this, &NodeViewWindow::on_eventChartScrolled);
    connect(this, &NodeViewWindow::curNode_Changed, &tracer, &Tracer::on_curNode_Changed);
}

int NodeViewWindow::rowsInList() const
{
    // Whole rows only: a viewport 210 pixels high holds 11 rows, and the 12 pixels left over are
    // dropped.
    return list->viewport()->height() / listRowHeight;
}

int NodeViewWindow::selectorIndexOf(const QString& text) const
{
    // Gives -1 when no entry has exactly this text. Entries are found by label but carry the file
    // name as data, which is the key into the states.
    return selector->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void NodeViewWindow::recount()
{
    counter->setText(QString::number(states.size()));
}

void NodeViewWindow::redrawChart()
{
    // Geometry comes first, since the repaint that update() schedules has to find the new layout.
    // A scroll area paints on its viewport, hence the call there.
    eventChart->recountGeometry();
    eventChart->viewport()->update();
}

void NodeViewWindow::showModelOf(const NodeViewState& state)
{
    // A view gets a new selection model along with a new model, so the connection has to be made
    // again. Dropping the old one first keeps a single connection even if the model stays the
    // same, and keeps the swap from being reported as a selection by the user.
    disconnect(selectionConnection);
    list->setModel(state.eventModel.data());
    setListColumnWidths();
    if (list->selectionModel())
        selectionConnection = connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                      &NodeViewWindow::on_selectionChanged);
}

QString NodeViewWindow::addNode(Node* node)
{
    if (!node)
        return QString();
    if (node->project != viewProject)
        return tr("Node '%1' doesn't belong to this Project and can't be viewed.").arg(node->fileName);
    // A node already shown is not added twice. Selecting its entry is enough: the selector's
    // signal leads to on_currentIndexChanged, which makes it current.
    if (states.contains(node->fileName)) {
        const int entry = selectorIndexOf(node->label());
        if (entry >= 0)
            selector->setCurrentIndex(entry);
        recount();
        emit viewedNodesWasRecounted(this);
        return QString();
    }
    // The reference points into the hash, so nothing may insert into states before its last use
    // below.
    NodeViewState& state = states[node->fileName] = NodeViewState::entering(node);
    state.eventModel.reset(new EventListModel(node));

    // The root must know the node before the selector announces it.
    viewRoot->addNode(node);
    {
        // Without the blocker the selector's signal would run on_currentIndexChanged at once and
        // announce the node before the list has its model.
        const QSignalBlocker quiet(selector);
        selector->addItem(QIcon(nodeViewIcon), node->label(), node->fileName);
        selector->setCurrentIndex(selector->count() - 1);
    }
    showModelOf(state);
    state.lastListRow = rowsInList();
    viewRoot->setCurrentNode(node);
    // The view emits the root's signal itself; its own on_currentNodeWasChanged is connected to it
    // and sets current, scroll position and selection.
    emit viewRoot->currentNodeWasChanged(node);
    redrawChart();
    recount();
    emit viewedNodesWasRecounted(this);
    return QString();
}

QString NodeViewWindow::addNodes(const QList<Node*>& nodes)
{
    // The report is held back for the lifetime of this object, which ends after the last node has
    // been added.
    const ViewRoot::ReportHold oneReport(*viewRoot);
    QStringList errors;
    for (Node* node : nodes) {
        // An error does not end the loop: of nodes A, B and C with B from another project, A and C
        // are shown and only B's error is returned.
        const QString error = addNode(node);
        if (!error.isEmpty())
            errors << error;
    }
    return errors.join('\n');
}

// The nodes left are aligned again; the box that tells it comes once the view shows them
// alone.
void NodeViewWindow::on_nodeUnderRemoving(Node* node)
{
    if (!node)
        return;
    // The project announces its nodes whether or not this view shows them; one without an entry
    // here is ignored.
    const int entry = selectorIndexOf(node->label());
    if (entry < 0)
        return;
    const ViewRoot::ReportHold alignedOnceShown(*viewRoot);
    // The list must let go of the node's model before the state holding it is removed below.
    if (current == node) {
        current = nullptr;
        showModelOf(NodeViewState());
    }
    {
        // Removing the current entry selects another one, and its signal would make that node
        // current while the leaving one is still in the root.
        const QSignalBlocker quiet(selector);
        selector->removeItem(entry);
    }
    states.remove(node->fileName);
    viewRoot->removeNode(node);
    recount();
    // With the last node gone there is nothing to announce: the chart is redrawn empty, and the
    // view only asks to be closed, leaving the closing to the receiver.
    if (selector->count() == 0) {
        viewRoot->setCurrentNode(nullptr);
        redrawChart();
        emit viewMustBeClosed(this);
        return;
    }
    // The chart is laid out once the root has its next current node.
    Node* next = viewedNode(selector->currentData().toString());
    // If the node removed was not the selected one, the selector has not moved and the same node
    // is announced again, which restores its saved scroll position and selection.
    viewRoot->setCurrentNode(next);
    redrawChart();
    emit viewRoot->currentNodeWasChanged(next);
    emit viewedNodesWasRecounted(this);
}

void NodeViewWindow::on_closeNodeBtn_clicked()
{
    if (selector->count() == 0)
        return;
    // The button takes the same path as a removal from the project, but the node only leaves this
    // view.
    on_nodeUnderRemoving(viewedNode(selector->currentData().toString()));
}

// The nodes leave with their project and the view with them: it lets them all go at
// once, without aligning the clocks of those left at each step.
void NodeViewWindow::on_projectUnderRemoving()
{
    // Cut off first, so that later nodeUnderRemoving signals of the project no longer enter the
    // path for single nodes.
    disconnect(viewProject, nullptr, this, nullptr);
    viewProject = nullptr;
    current = nullptr;
    showModelOf(NodeViewState());
    {
        const QSignalBlocker quiet(selector);
        selector->clear();
    }
    states.clear();
    viewRoot->releaseNodes();
    recount();
    emit viewMustBeClosed(this);
}

void NodeViewWindow::on_currentIndexChanged(const QString& text)
{
    const int entry = text.isEmpty() ? -1 : selectorIndexOf(text);
    if (entry < 0)
        return;
    const QString fileName = selector->itemData(entry).toString();
    // A choice that already is the root's current node is not announced again.
    if (viewRoot->currentNode() && viewRoot->currentNode()->fileName == fileName)
        return;
    Node* node = viewedNode(fileName);
    viewRoot->setCurrentNode(node);
    emit viewRoot->currentNodeWasChanged(node);
}

void NodeViewWindow::on_currentNodeWasChanged(Node* node)
{
    if (!node)
        return;
    current = node;
    showModelOf(states[node->fileName]);
    if (selector->currentText() != node->label()) {
        const int entry = selectorIndexOf(node->label());
        if (entry < 0)
            return;
        const QSignalBlocker quiet(selector);
        selector->setCurrentIndex(entry);
    }
    // A copy, because on_eventListScrolled writes the rows of this very state while the saved
    // values are still being applied.
    const NodeViewState state = currentState();
    // A scroll bar sends valueChanged only when its value changes. If it already stands at the
    // saved row, say 0 for both, the slot is called directly, so that the last row is still
    // computed and the chart still told.
    if (list->verticalScrollBar()->value() == state.firstListRow)
        on_eventListScrolled(state.firstListRow);
    else
        list->verticalScrollBar()->setValue(state.firstListRow);
    on_selectionWasChangedOutside(state.selectionFirst, state.selectionLast);
    emit curNode_Changed(node, this);
}

Node* NodeViewWindow::viewedNode(const QString& fileName) const
{
    // value() returns an empty state for an unknown file without inserting it; operator[] would
    // leave an entry behind that recount would count.
    return states.value(fileName).node;
}

NodeViewState& NodeViewWindow::currentState()
{
    // Needs a current node in the root, which is dereferenced here, and a state stored for it,
    // since operator[] would insert an empty one.
    return states[viewRoot->currentNode()->fileName];
}

void NodeViewWindow::on_selectionChanged(const QItemSelection&, const QItemSelection&)
{
    // The signal's arguments carry only what changed, so the whole selection is read from the
    // selection model.
    const QItemSelection selection = list->selectionModel() ? list->selectionModel()->selection() : QItemSelection();
    Node* node = viewRoot->currentNode();
    if (selection.isEmpty() || !node) {
        tracer.setCurrentTracerItem(nullptr, TracerItem::NO_CATEGORY, -1, -1);
        emit selectionWasChanged(-1, -1);
        return;
    }
    const int first = selection.first().top();
    const int last = selection.first().bottom();
    // Only the first selected range counts. Rows 4 to 9 are handed to the tracer as a range of the
    // node, row 4 alone as an event of the task that its record names.
    if (first != last) {
        tracer.setCurrentTracerItem(node, TracerItem::TASK_EVENT_RANGE, first, last);
    } else {
        Task* task = node->tasks.value(node->record(first).taskId);
        tracer.setCurrentTracerItem(task, TracerItem::TASK_EVENT, first, first);
    }
    emit selectionWasChanged(first, last);
}

void NodeViewWindow::on_selectionWasChangedOutside(int selFirst, int selLast)
{
    if (!list->selectionModel())
        return;
    // -1 for both ends stands for no selection, the same pair that on_selectionChanged sends.
    if (selFirst < 0 || selLast < 0) {
        list->clearSelection();
        return;
    }
    const QItemSelection selection = list->selectionModel()->selection();
    // Ends the loop between list and chart: a selection that comes back as the list already has it
    // is not set again.
    if (!selection.isEmpty() && selection.first().top() == selFirst && selection.first().bottom() == selLast)
        return;
    // Both corners are named, columns 0 to 5, because a direct call on the selection model does
    // not widen the range to whole rows as a click in the view does.
    QAbstractItemModel* model = list->model();
    list->selectionModel()->select(QItemSelection(model->index(selFirst, 0), model->index(selLast, 5)),
                                   QItemSelectionModel::ClearAndSelect);
}

void NodeViewWindow::on_eventListScrolled(int value)
{
    if (!viewRoot->currentNode())
        return;
    NodeViewState& state = currentState();
    state.firstListRow = value;
    // One past the last whole row, so a row visible in part is included: first row 40 with room
    // for 11 gives 51.
    state.lastListRow = value + rowsInList();
    // The guard swallows one signal: a scroll that came from the chart updates the rows but is not
    // sent back to it.
    if (echoGuard)
        echoGuard = false;
    else
        emit eventListScrolled(value);
}

void NodeViewWindow::on_eventChartScrolled(int firstEvent)
{
    // If the list's saved row is already the wanted one, there is nothing to move, and no
    // valueChanged would come to reset the guard.
    if (!viewRoot->currentNode() || firstEvent == currentState().firstListRow)
        return;
    // Set before the value, because valueChanged runs on_eventListScrolled within the setValue
    // call.
    echoGuard = true;
    list->verticalScrollBar()->setValue(firstEvent);
}

void NodeViewWindow::resizeEvent(QResizeEvent* event)
{
    if (viewRoot->currentNode())
        on_eventListScrolled(currentState().firstListRow);
    ViewWindow::resizeEvent(event);
}

void NodeViewWindow::on_eventChartStateChanged(EventChart::EventChartState ecs)
{
    // The cast keeps the number, so both enums have to agree on 0, 1 and 2 for these three states.
    // Other chart states are not passed on.
    if (ecs >= EventChart::AxisModeChanged && ecs <= EventChart::ContentWider)
        emit viewStateChanged(static_cast<ViewStateItem>(ecs));
}

void NodeViewWindow::on_action_View_triggered()
{
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
}

void NodeViewWindow::switchChartMode(bool linear)
{
    // A request for the mode the chart is already in does not reach it.
    if (eventChart->isLinearMode() != linear)
        eventChart->setLinearMode(linear);
}

bool NodeViewWindow::isChartLinear() const
{
    return eventChart->isLinearMode();
}

bool NodeViewWindow::chartVerticalLines() const
{
    return eventChart->verticalLines();
}

void NodeViewWindow::setChartVerticalLines(bool shown)
{
    eventChart->setVerticalLines(shown);
}

void NodeViewWindow::setChartSynchronized(bool synchronized)
{
    eventChart->setScrollSynchronized(synchronized);
}

void NodeViewWindow::relayoutChart()
{
    redrawChart();
}

void NodeViewWindow::zoomChartIn()
{
    eventChart->zoomIn();
}

void NodeViewWindow::zoomChartOut()
{
    eventChart->zoomOut();
}
