#include "workbench/MainWindowPage.h"

#include "workbench/MainWindow.h"

#include <QCloseEvent>
#include <QEvent>

MainWindowPage::MainWindowPage(MainWindow *mainWindow)
    : MainWindowView(mainWindow, mainWindow)
{
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_DeleteOnClose);
}

MainWindowPage::~MainWindowPage()
{
    // A tool bar the main window holds is gone already when the window goes first.
    for (const QPointer<QToolBar> &toolBar : qAsConst(m_toolBars))
        delete toolBar.data();
}

QList<QToolBar *> MainWindowPage::toolBars() const
{
    QList<QToolBar *> living;
    for (const QPointer<QToolBar> &toolBar : m_toolBars) {
        if (toolBar)
            living << toolBar.data();
    }
    return living;
}

bool MainWindowPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        m_mainWindow->setActivePage(this);
    return QWidget::eventFilter(watched, event);
}

void MainWindowPage::setModified(bool changed)
{
    if (changed == m_modified)
        return;
    m_mainWindow->setPageModified(this, changed);
    m_modified = changed;
}

void MainWindowPage::setUnModified(bool changed)
{
    setModified(!changed);
}

void MainWindowPage::closeEvent(QCloseEvent *event)
{
    // The flag stays set: the page is on its way out, only the count drops.
    if (m_modified)
        m_mainWindow->setPageModified(this, false);
    m_mainWindow->removePage(this);
    event->accept();
}
