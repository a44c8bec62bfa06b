#pragma once

#include "workbench/MainWindowFilePage.h"

class PXProject;

// The page of a C or Ada source file until the source editor's own page takes
// its place: the file's text in a plain editor that loads, saves and asks before
// unsaved changes are dropped. Saving replaces the file only after the whole text
// was written.
class PlainSourcePage : public MainWindowFilePage
{
    Q_OBJECT
public:
    PlainSourcePage(MainWindow *mainWindow, const QString &fileName);

    static MainWindowPage *create(MainWindow *mainWindow, PXProject *project, const QString &path,
                                  const QString &extra);

    void activate() override;
    void undo() override;
    void redo() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void deleteSelected() override;
    void selectAll() override;
    void save() override;
    void contextHelp() override {}

    // Writes the text to the file; false, after telling the user, when it could not.
    bool write();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    // Keeps Undo, Redo, Save and the line and column shown while the page is active.
    void followEditor();

private:
    void load();
};
