/*
 * Keeps the file name of a page and has the main window forget the page before the base class
 * handles its closing.
 */
#include "MainWindowFilePage.h"

#include "MainWindow.h"

MainWindowFilePage::MainWindowFilePage(MainWindow *mainWindow, const QString &fileName)
    : MainWindowPage(mainWindow)
    , m_fileName(fileName)
{
}

void MainWindowFilePage::closeEvent(QCloseEvent *event)
{
    m_mainWindow->forgetFilePage(this);
    MainWindowPage::closeEvent(event);
}
