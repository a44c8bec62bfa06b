/*
 * Turns a focus event on a watched child into a call that makes this view the main window's active
 * one.
 */
#include "workbench/MainWindowView.h"

#include "workbench/MainWindow.h"

#include <QEvent>

MainWindowView::MainWindowView(MainWindow *mainWindow, QWidget *parent)
    : QWidget(parent)
    , m_mainWindow(mainWindow)
{
}

bool MainWindowView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        m_mainWindow->setActiveView(this);
    return QWidget::eventFilter(watched, event);
}
