#pragma once

#include "workbench/MainWindow.h"
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "WorkbenchTestSupport.h"
#include "editor/widgets/Find.h"
#include "editor/widgets/FlowChart.h"
#include "editor/widgets/FlowTextEdit.h"

#include <QAction>
#include <QComboBox>
#include <QtTest>

// A main window with the source page and the find bars, and a project whose
// files the test writes before opening it.
struct FindFixture
{
    PromptRecorder prompt;
    SystemFixture files;
    MainWindow window;
    Find *find;

    FindFixture()
    {
        clearSettings();
        for (const QString &suffix : MainWindow::sourceSuffixes())
            window.setPageFactory(suffix, FlowChart::create);
        find = Find::install(&window);
        window.resize(1000, 700);
        window.show();
    }
    ~FindFixture() { clearSettings(); }

    QString path(const QString &relative) const { return QFileInfo(files.path(relative)).absoluteFilePath(); }
    void write(const QString &relative, const QByteArray &text) const { files.writeFile(relative, text); }

    // Opens the project in the window; false when it does not open.
    bool openProject()
    {
        write("sample.tnx", "<project systemRelativePath=\"Configuration/sample.system\"/>");
        write("Configuration/sample.system", "<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.8.0\"/>");
        QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, files.path("sample.tnx")));
        prompt.calls.clear();
        return window.project() != nullptr;
    }

    // The source page of a file, made current.
    FlowChart *open(const QString &relative)
    {
        return qobject_cast<FlowChart *>(window.openFile(files.path(relative)));
    }

    // Runs a command of the window's Edit menu.
    void trigger(MainWindow::Action action) { window.action(action)->trigger(); }

    QString term() const { return find->termCombo->currentText(); }
    void setTerm(const QString &term) const { find->termCombo->setEditText(term); }
};

// The selection of an editor as "start-end", or "-" for none.
inline QString selectionOf(const QPlainTextEdit *editor)
{
    const QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection())
        return QStringLiteral("-");
    return QStringLiteral("%1-%2").arg(cursor.selectionStart()).arg(cursor.selectionEnd());
}
