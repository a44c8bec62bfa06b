#pragma once

#include <QString>

class QPlainTextEdit;

// What the model asks of the workbench's main window, which implements this and
// installs itself when it is built; tests install a recorder. Without a main
// window (instance() null) the model opens no page and shows no help.
class PXWorkbench
{
public:
    virtual ~PXWorkbench() = default;

    // The installed main window, or null.
    static PXWorkbench *instance();
    // Installs a main window (not owned); null uninstalls it.
    static void install(PXWorkbench *workbench);

    // Opens (or finds) the page of the file; a source page watches its file for
    // the body named by extra. Returns the page's code editor, or null when no
    // page shows the file in one.
    virtual QPlainTextEdit *openFile(const QString &path, bool makeCurrent, const QString &extra) = 0;
    // The code editor of a page that shows the file already, or null; opens nothing.
    virtual QPlainTextEdit *shownEditor(const QString &path) const = 0;
    // Saves and closes the page of the file at the absolute path, when one is open.
    virtual void closeFilePage(const QString &path) = 0;
    // Makes the help page of that title current, or opens one showing the keyword.
    virtual void showHelpPage(const QString &title, const QString &keyword) = 0;
    // Brings the Properties dock forward.
    virtual void showPropertiesDock() = 0;
};
