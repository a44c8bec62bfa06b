#pragma once

#include "widgets/ViewWindow.h"
#include "widgets/chart/EventChart.h"
#include "widgets/view/NodeViewState.h"

#include <QHash>
#include <QItemSelection>
#include <QSharedPointer>
#include <QString>

class Node;
class Project;
class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;
class Tracer;
class ViewRoot;
class ViewerPrompt;

// A node view: the event list of its current node above a row that picks the node, and
// the event chart of all its nodes beside them, all of one project. It keeps per node
// where the list stood and what was selected, keeps list and chart scrolled and selected
// alike, and asks to be closed when its last node leaves or its project goes.
class NodeViewWindow : public ViewWindow
{
    Q_OBJECT
public:
    enum ViewStateItem { AxisModeChanged = 0, ScaleChanged = 1, ContentWider = 2 };
    static const int listColumnWidths[6];

    NodeViewWindow(Tracer& tracer, ViewerPrompt& prompt, Project* project, int number, QWidget* parent = nullptr);
    ~NodeViewWindow() override;

    // Shows the node; an empty text, or the error when the node is of another project.
    QString addNode(Node* node);
    // Shows nodes opened together, telling the clock alignment once for all of them;
    // the errors of the nodes of other projects, one a line.
    QString addNodes(const QList<Node*>& nodes);
    void setViewNumber(int number);
    int viewNumber() const { return number; }
    QString title() const;

    // The project; null once it is being removed.
    Project* project() const { return viewProject; }
    // The project's folder, which the view keeps after the project went.
    QString folder() const { return projectFolder; }
    EventChart* chart() const { return eventChart; }
    ViewRoot* root() const { return viewRoot.data(); }
    Node* currentNode() const { return current; }
    QAction* viewAction() const { return action; }
    QTableView* eventList() const { return list; }
    QComboBox* nodeSelector() const { return selector; }
    QLabel* nodeCounter() const { return counter; }
    QPushButton* closeNodeButton() const { return closeButton; }
    const QHash<QString, NodeViewState>& nodeStates() const { return states; }

    // True asks for the linear axis, false for the logarithmic one.
    void switchChartMode(bool linear);
    bool isChartLinear() const;
    bool chartVerticalLines() const;
    void setChartVerticalLines(bool shown);
    void setChartSynchronized(bool synchronized);
    void relayoutChart();
    void zoomChartIn();
    void zoomChartOut();

signals:
    void viewMustBeClosed(NodeViewWindow* view);
    void viewClosing(NodeViewWindow* view);
    void viewedNodesWasRecounted(NodeViewWindow* view);
    void viewStateChanged(NodeViewWindow::ViewStateItem vsi);
    void selectionWasChanged(int selFirst, int selLast);
    void eventListScrolled(int firstEvent);
    void curNode_Changed(Node* node, NodeViewWindow* view);

public slots:
    void on_closeNodeBtn_clicked();
    void on_currentIndexChanged(const QString& text);
    void on_nodeUnderRemoving(Node* node);
    void on_projectUnderRemoving();
    void on_selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void on_currentNodeWasChanged(Node* node);
    void on_action_View_triggered() override;
    void on_eventChartStateChanged(EventChart::EventChartState ecs);
    void on_selectionWasChangedOutside(int selFirst, int selLast);
    void on_eventListScrolled(int value);
    void on_eventChartScrolled(int firstEvent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createEventList();
    void layOut();
    void connectParts();
    void showModelOf(const NodeViewState& state);
    void setListColumnWidths();
    int rowsInList() const;
    int selectorIndexOf(const QString& text) const;
    void recount();
    void redrawChart();
    NodeViewState& currentState();
    // The viewed node of a file; null when the view has none of it.
    Node* viewedNode(const QString& fileName) const;

    QAction* action = nullptr;
    QComboBox* selector = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* counter = nullptr;
    QTableView* list = nullptr;
    EventChart* eventChart = nullptr;
    QSplitter* splitter = nullptr;
    Tracer& tracer;
    // Let go when the project announces its removal, as are the nodes when each of them
    // does: the view holds nothing of the model that it was not told is still there.
    Project* viewProject;
    const QString projectFolder;
    QHash<QString, NodeViewState> states;
    QSharedPointer<ViewRoot> viewRoot;
    int number;
    bool echoGuard = false;
    Node* current = nullptr;
    QMetaObject::Connection selectionConnection;
};

Q_DECLARE_METATYPE(NodeViewWindow::ViewStateItem)
