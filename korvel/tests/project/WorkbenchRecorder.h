#pragma once

#include "project/PXWorkbench.h"

#include <QStringList>
#include <QPlainTextEdit>

// A main window that records what the model asks of it and shows every file in
// one text editor, or makes no page when told so. It is the installed main
// window while it lives.
class WorkbenchRecorder : public PXWorkbench
{
public:
    // "path|current|body" for every file opened ("current" when made current).
    QStringList opened;
    QStringList closed;
    // "title|keyword" for every help page shown.
    QStringList help;
    bool makesPages = true;
    QPlainTextEdit editor;

    WorkbenchRecorder() { PXWorkbench::install(this); }
    ~WorkbenchRecorder() override
    {
        if (PXWorkbench::instance() == this)
            PXWorkbench::install(nullptr);
    }

    // The files whose pages are open already, shown in the editor.
    QStringList shown;
    QPlainTextEdit *shownEditor(const QString &path) const override
    {
        return shown.contains(path) ? const_cast<QPlainTextEdit *>(&editor) : nullptr;
    }
    QPlainTextEdit *openFile(const QString &path, bool makeCurrent, const QString &bodyName) override
    {
        opened << QStringLiteral("%1|%2|%3").arg(path, makeCurrent ? "current" : "", bodyName);
        return makesPages ? &editor : nullptr;
    }
    void closeFilePage(const QString &path) override { closed << path; }
    void showHelpPage(const QString &title, const QString &keyword) override { help << title + "|" + keyword; }
    int propertiesShown = 0;
    void showPropertiesDock() override { ++propertiesShown; }
};
