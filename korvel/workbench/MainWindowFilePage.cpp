/*
 * Takes a closing file page out of the main window's table before its tab goes, and words the
 * question about unsaved edits.
 */
#include "workbench/MainWindowFilePage.h"

#include "workbench/MainWindow.h"

#include <QDir>

MainWindowFilePage::MainWindowFilePage(MainWindow *mainWindow, const QString &fileName)
    : MainWindowPage(mainWindow)
    , m_fileName(fileName)
{
}

void MainWindowFilePage::closeEvent(QCloseEvent *event)
{
    // The table entry goes first, while the page is still whole; the base class then removes the
    // tab.
    m_mainWindow->forgetFilePage(this);
    MainWindowPage::closeEvent(event);
}

PXPrompt::Answer MainWindowFilePage::askToSaveChanges() const
{
    return PXPrompt::instance()->question(QStringLiteral("Korvel"),
                                          QStringLiteral("File %1 has been modified.\nDo you want to save your changes?")
                                              .arg(QDir::toNativeSeparators(m_fileName)));
}
