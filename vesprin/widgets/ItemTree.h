#pragma once

#include <QTreeWidget>

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;

// The tree of open projects, nodes, task and hub lists, tasks and hubs. It hands its
// context-menu, double-click and key events to the main window: a double click only
// signals (it neither expands nor collapses), a key press signals first and is then
// handled by the tree as usual. A node's task and hub lists get their rows when they
// are first expanded.
class ItemTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ItemTree(QWidget* parent = nullptr);

    // Expands every item, the task and hub lists with their rows (the view's own
    // expandAll expands without telling which items it expands).
    void expandAll();

signals:
    void itemTree_contextMenu(QContextMenuEvent* event);
    void itemTree_doubleClicked(QMouseEvent* event);
    void itemTree_keyPressed(QKeyEvent* event);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillRowsOf(QTreeWidgetItem* item);
};
