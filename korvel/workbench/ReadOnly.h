#pragma once

#include "workbench/MainWindowFilePage.h"

class PXProject;

// The page of a project text file that the designer shows but does not edit (the
// project file, the system description, linker, section, make and CMake files,
// plain text, files without a suffix). It reloads whenever the file changes on
// disk; its text ends at the file's first NUL byte.
class ReadOnly : public MainWindowFilePage
{
    Q_OBJECT
public:
    ReadOnly(MainWindow *mainWindow, const QString &fileName);

    // The page factory of the read-only suffixes; the project and extra text are not used.
    static MainWindowPage *create(MainWindow *mainWindow, PXProject *project, const QString &path,
                                  const QString &extra);

    void activate() override;
    void undo() override {}
    void redo() override {}
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void deleteSelected() override {}
    void selectAll() override {}
    void save() override {}
    void contextHelp() override {}

protected slots:
    void fileChanged(const QString &path);

private:
    void load();
};
