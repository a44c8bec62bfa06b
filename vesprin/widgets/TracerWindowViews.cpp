// The main window's node views: opening a node into the view of its project or a view
// apart, numbering the views of one project, closing nodes and projects, and the item
// tree's gestures that lead there.
#include "widgets/TracerWindow.h"

#include "model/Hub.h"
#include "model/Node.h"
#include "model/Project.h"
#include "model/Task.h"
#include "model/Tracer.h"
#include "widgets/ItemTree.h"
#include "widgets/NodeViewWindow.h"
#include "widgets/SmartMenu.h"
#include "widgets/ViewerPrompt.h"
#include "widgets/view/ViewRoot.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>

#include <memory>
#include <vector>

void TracerWindow::connectViewCommands()
{
    connect(actions[ViewNode], &QAction::triggered, this, &TracerWindow::on_action_ViewNode_triggered);
    connect(actions[ViewNodeApart], &QAction::triggered, this, &TracerWindow::on_action_ViewNodeApart_triggered);
    connect(actions[ViewNodes], &QAction::triggered, this, &TracerWindow::on_action_ViewNodes_triggered);
    connect(actions[CloseNode], &QAction::triggered, this, &TracerWindow::on_action_CloseNode_triggered);
    connect(actions[CloseProject], &QAction::triggered, this, &TracerWindow::on_action_CloseProject_triggered);
    connect(tree, &ItemTree::itemTree_doubleClicked, this, &TracerWindow::on_itemTree_doubleClicked);
    connect(tree, &ItemTree::itemTree_keyPressed, this, &TracerWindow::on_itemTree_keyPressed);
    connect(tree, &ItemTree::itemTree_contextMenu, this, &TracerWindow::on_itemTree_contextMenu);
}

// Sub-windows of other kinds are left out. Creation order keeps the result independent of which
// view was activated last, so openNodeViews picks the same first view each time.
QList<NodeViewWindow*> TracerWindow::nodeViews() const
{
    QList<NodeViewWindow*> found;
    for (QMdiSubWindow* window : views->subWindowList(QMdiArea::CreationOrder))
        if (auto* view = qobject_cast<NodeViewWindow*>(window))
            found << view;
    return found;
}

// Views are matched by folder, not by project pointer. A null project has no views.
QList<NodeViewWindow*> TracerWindow::viewsOf(const Project* project) const
{
    QList<NodeViewWindow*> found;
    for (NodeViewWindow* view : nodeViews())
        if (project && view->folder() == project->folder)
            found << view;
    return found;
}

void TracerWindow::setViewSectionsEnabled(bool enabled)
{
    menu->setSectionEnabled(ViewsSection, enabled);
    menu->setSectionEnabled(ViewSection, enabled);
}

// The node's own project decides which view it goes to; a null node is ignored.
void TracerWindow::openNodeView(Node* node, bool apart)
{
    if (node)
        openNodeViews(node->project, {node}, apart);
}

// View numbers follow one rule: 0 marks the only view of a project, and several views are numbered
// from 1 without gaps. This method and on_viewClosing keep that rule together.
void TracerWindow::openNodeViews(Project* project, const QList<Node*>& nodes, bool apart)
{
    int number = 1;
    for (NodeViewWindow* view : viewsOf(project)) {
        // Not apart: the project's first view takes the nodes and comes to the front, and the loop
        // ends in its first round. An error from addNodes is shown, but the view is still
        // activated.
        if (!apart) {
            const QString error = view->addNodes(nodes);
            if (!error.isEmpty())
                prompt.warning(error);
            setViewSectionsEnabled(true);
            views->setActiveSubWindow(view);
            return;
        }
        // A view numbered 0 was alone until now, so it becomes 1 and the new one gets 2. With
        // views 1 and 2 already open, the loop only counts, and the new one gets 3.
        if (view->viewNumber() == 0) {
            view->setViewNumber(number++);
            break;
        }
        ++number;
    }
    // If the loop met no view, number is still 1 and the new view gets 0, even when it was asked
    // for apart.
    auto* view = new NodeViewWindow(tracer, prompt, project, apart && number > 1 ? number : 0, this);
    // Closing the window deletes it, so nothing may keep its pointer beyond that.
    view->setAttribute(Qt::WA_DeleteOnClose);
    views->addSubWindow(view);
    // A failure to add nodes is reported, yet the view is still shown and listed.
    const QString error = view->addNodes(nodes);
    if (!error.isEmpty())
        prompt.warning(error);
    view->show();
    viewList->addAction(view->viewAction());
    setViewSectionsEnabled(true);
    // Connected last, so what the view reports while it is being filled and shown does not reach
    // these slots.
    connect(view, &NodeViewWindow::viewClosing, this, &TracerWindow::on_viewClosing);
    connect(view, &NodeViewWindow::viewMustBeClosed, this, &TracerWindow::on_viewMustBeClosed);
    connect(view, &NodeViewWindow::viewedNodesWasRecounted, this, &TracerWindow::on_view_viewedNodesWasRecounted);
    connect(view, &NodeViewWindow::viewStateChanged, this, &TracerWindow::on_viewStateChanged);
}

// The node the current item leads to: the node itself, or the node of a task or hub.
Node* TracerWindow::currentNode() const
{
    TracerItem* item = tracer.currentItem();
    switch (tracer.currentCategory()) {
    case TracerItem::NODE:
    case TracerItem::TASKS:
    case TracerItem::HUBS:
        // For the task and hub groups the current item is the node itself, with only the category
        // telling them apart. The cast gives null if item and category do not match.
        return dynamic_cast<Node*>(item);
    case TracerItem::TASK:
    case TracerItem::HUB: {
        auto* owned = dynamic_cast<NodeItem*>(item);
        return owned ? owned->node : nullptr;
    }
    default:
        return nullptr;
    }
}

// A project is taken directly; any other item leads to it through its node. Null when the category
// leads to neither.
Project* TracerWindow::currentProject() const
{
    if (tracer.currentCategory() == TracerItem::PROJECT)
        return dynamic_cast<Project*>(tracer.currentItem());
    Node* node = currentNode();
    return node ? node->project : nullptr;
}

void TracerWindow::on_action_ViewNode_triggered()
{
    TracerItem* item = tracer.currentItem();
    // The category is what makes the static_cast valid, so it must be checked first.
    if (item && item->category == TracerItem::NODE)
        openNodeView(static_cast<Node*>(item), false);
}

void TracerWindow::on_action_ViewNodeApart_triggered()
{
    TracerItem* item = tracer.currentItem();
    if (item && item->category == TracerItem::NODE)
        openNodeView(static_cast<Node*>(item), true);
}

void TracerWindow::on_action_ViewNodes_triggered()
{
    Project* project = tracer.currentItem() ? currentProject() : nullptr;
    if (!project)
        return;
    // The list holds shared pointers of its own, so the nodes stay alive through the loop whatever
    // happens to the project's map. As the nodes are not opened apart, the first call creates a
    // view if there is none and the following ones add to it.
    const QList<QSharedPointer<Node>> nodes = project->nodes.values();
    for (const QSharedPointer<Node>& node : nodes)
        openNodeView(node.data(), false);
}

void TracerWindow::on_action_CloseNode_triggered()
{
    // The tree's current item can be deselected and still be current, so the selection is checked
    // too before anything is closed.
    if (!tree->currentItem() || !tree->currentItem()->isSelected() || !tracer.currentItem())
        return;
    Node* node = currentNode();
    if (!node)
        return;
    // Read now, because the node may no longer exist after removeNode.
    Project* project = node->project;
    // The views that go on with the project's other nodes align them again; they tell it
    // once the node has left every pane. A view that goes is deleted later, after the holds.
    std::vector<std::unique_ptr<ViewRoot::ReportHold>> alignedOnceGone;
    // The holds refer to the views' roots and last until the end of this method. They depend on
    // on_viewMustBeClosed using deleteLater: a view deleted at once would leave its hold with a
    // dangling reference.
    for (NodeViewWindow* view : viewsOf(project))
        alignedOnceGone.push_back(std::make_unique<ViewRoot::ReportHold>(*view->root()));
    // At a result of 0 the project leaves the tracer as well, and its pointer is not used after
    // that.
    if (project->removeNode(node) == 0) {
        tracer.removeProject(project);
        // Views that had to close are already out of this list, since removeSubWindow takes effect
        // before their deletion.
        if (views->subWindowList().isEmpty())
            setViewSectionsEnabled(false);
    }
    // With nothing selected in the tree, the tracer must not keep a current item that has just
    // been removed.
    if (tree->selectedItems().isEmpty())
        tracer.setCurrentTracerItem(nullptr, TracerItem::TracerItemCategory(0), 0, 0);
}

void TracerWindow::on_action_CloseProject_triggered()
{
    if (!tree->currentItem() || !tree->currentItem()->isSelected() || !tracer.currentItem())
        return;
    // The current item need not be the project: with a node, task or hub current, the whole
    // project it belongs to is closed.
    tracer.removeProject(currentProject());
    if (views->subWindowList().isEmpty())
        setViewSectionsEnabled(false);
    if (tree->selectedItems().isEmpty())
        tracer.setCurrentTracerItem(nullptr, TracerItem::TracerItemCategory(0), 0, 0);
}

void TracerWindow::on_itemTree_doubleClicked(QMouseEvent* event)
{
    if (!event || tree->selectedItems().isEmpty() || !tracer.currentItem()
        || tracer.currentCategory() != TracerItem::NODE)
        return;
    if (event->modifiers() & Qt::ControlModifier)
        on_action_ViewNodeApart_triggered();
    else
        on_action_ViewNode_triggered();
}

void TracerWindow::on_itemTree_keyPressed(QKeyEvent* event)
{
    if (!event || tree->selectedItems().isEmpty() || !tracer.currentItem())
        return;
    // Return is the main key and Enter the one on the keypad; both open the current item. Control
    // matters only for a node, as a project always opens all its nodes.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (tracer.currentCategory() == TracerItem::PROJECT)
        on_action_ViewNodes_triggered();
    else if (tracer.currentCategory() == TracerItem::NODE && (event->modifiers() & Qt::ControlModifier))
        on_action_ViewNodeApart_triggered();
    else if (tracer.currentCategory() == TracerItem::NODE)
        on_action_ViewNode_triggered();
}

void TracerWindow::on_itemTree_contextMenu(QContextMenuEvent* event)
{
    if (!event)
        return;
    QTreeWidgetItem* item = tree->itemAt(event->pos());
    if (!item)
        return;
    // The clicked item is made current first, because the checks below and the menus' commands
    // work on the selection and the tracer's current item, not on the click position.
    tree->setCurrentItem(item);
    if (tree->selectedItems().isEmpty() || !tracer.currentItem())
        return;
    if (tracer.currentCategory() == TracerItem::PROJECT)
        prompt.popUpMenu(projectMenu, event->globalPos());
    else if (tracer.currentCategory() == TracerItem::NODE)
        prompt.popUpMenu(nodeMenu, event->globalPos());
}

void TracerWindow::on_viewClosing(NodeViewWindow* view)
{
    if (!view)
        return;
    disconnect(this, nullptr, view, nullptr);
    viewList->removeAction(view->viewAction());
    // The closing view can still be in the area's list, so it is taken out before the remaining
    // views are counted.
    QList<NodeViewWindow*> others = nodeViews();
    others.removeAll(view);
    if (others.isEmpty()) {
        setViewSectionsEnabled(false);
        return;
    }
    // Number 0 means the project has no other view, so there is nothing to renumber.
    if (view->viewNumber() == 0)
        return;
    QList<NodeViewWindow*> rest;
    for (NodeViewWindow* other : viewsOf(view->project())) {
        if (other == view)
            continue;
        // Closes the gap in the numbering: of views 1, 2 and 3, closing 2 turns 3 into 2 and
        // leaves 1 alone.
        if (other->viewNumber() > view->viewNumber())
            other->setViewNumber(other->viewNumber() - 1);
        rest << other;
    }
    // A view left alone goes back to 0: closing 1 of views 1 and 2 first turns 2 into 1, then into
    // 0.
    if (rest.size() == 1)
        rest.first()->setViewNumber(0);
}

// The view leaves the area at once and is deleted once control returns to the event
// loop: the request may come from the view's own close button. A view closed by its
// last node asks again when the project goes with that node: it has left already.
void TracerWindow::on_viewMustBeClosed(NodeViewWindow* view)
{
    if (!view || !views->subWindowList().contains(view))
        return;
    // The area gives up the window without deleting it and leaves it without a parent, so the
    // deleteLater below is what frees it.
    views->removeSubWindow(view);
    view->hide();
    view->deleteLater();
}
