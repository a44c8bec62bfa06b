#pragma once

#include "workbench/MainWindowPage.h"

#include "project/PXPrompt.h"

class QPlainTextEdit;
class QTextEdit;

// A page that shows one file in a text editor. It is registered in the main
// window's table of open file pages under its path while it is open, and leaves
// that table when it closes.
class MainWindowFilePage : public MainWindowPage
{
    Q_OBJECT
public:
    MainWindowFilePage(MainWindow *mainWindow, const QString &fileName);

    QString fileName() const { return m_fileName; }
    QTextEdit *editor() const { return m_editor; }
    // The code editor of a source page, through which the model edits the file's
    // text; null for other pages.
    QPlainTextEdit *sourceEditor() const { return m_sourceEditor; }

protected:
    // Asks, naming the file, whether its unsaved edits are saved before the page closes.
    PXPrompt::Answer askToSaveChanges() const;
    // Leaves the table of open file pages, then closes as every page does.
    void closeEvent(QCloseEvent *event) override;

    // Created and stored by the subclass's constructor.
    QTextEdit *m_editor = nullptr;
    QPlainTextEdit *m_sourceEditor = nullptr;
    // The canonical path the page was opened with.
    QString m_fileName;
};
