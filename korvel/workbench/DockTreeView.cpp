/*
 * Builds the shared frame once, in the constructor, and turns off the main window's edit actions
 * on activation. The two tool bar actions are connected straight to the tree's slots, so they work
 * on whatever model it is given later. The actions belong to the main window, not to the view, so
 * an override of activate() that wants some enabled has to do that after this version runs.
 */
#include "workbench/DockTreeView.h"

#include "workbench/MainWindow.h"

#include <QAction>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

DockTreeView::DockTreeView(MainWindow *mainWindow, QWidget *parent)
    : MainWindowView(mainWindow, parent)
    , m_toolBar(new QToolBar(this))
    , m_tree(new QTreeView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->addAction(QIcon(QStringLiteral(":/icons/collapse.png")), tr("Collapse"), m_tree,
                         &QTreeView::collapseAll);
    m_toolBar->addAction(QIcon(QStringLiteral(":/icons/expand.png")), tr("Expand"), m_tree, &QTreeView::expandAll);
    layout->addWidget(m_toolBar);
    m_tree->setHeaderHidden(true);
    m_tree->setFrameShape(QFrame::Box);
    m_tree->setFrameShadow(QFrame::Plain);
    MainWindow::drawFrameDark(m_tree);
    layout->addWidget(m_tree);
    setFocusProxy(m_tree);
    m_tree->installEventFilter(this);
}

void DockTreeView::activate()
{
    for (MainWindow::Action action : {MainWindow::Save, MainWindow::Undo, MainWindow::Redo, MainWindow::Cut,
                                      MainWindow::Copy, MainWindow::Paste, MainWindow::Delete, MainWindow::SelectAll})
        m_mainWindow->action(action)->setEnabled(false);
}
