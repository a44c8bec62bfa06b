#pragma once

#include "testing/TreeCopy.h"
#include "workbench/MainWindow.h"
#include "workbench/MainWindowPage.h"
#include "project/PXSettings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

// A page that counts what the window asks of it and may refuse to close. Its line
// edit is the child it watches for focus.
class TestPage : public MainWindowPage
{
    Q_OBJECT
public:
    TestPage(MainWindow *window, const QString &title, int toolBarCount = 0)
        : MainWindowPage(window)
        , edit(new QLineEdit(this))
        , other(new QLineEdit(this))
    {
        setWindowTitle(title);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->installEventFilter(this);
        other->installEventFilter(this);
        for (int i = 0; i < toolBarCount; ++i)
            m_toolBars << new QToolBar(QStringLiteral("%1 bar %2").arg(title).arg(i));
    }

    void activate() override { ++activations; }
    void undo() override { calls << "undo"; }
    void redo() override { calls << "redo"; }
    void cut() override { calls << "cut"; }
    void copy() override { calls << "copy"; }
    void paste() override { calls << "paste"; }
    void deleteSelected() override { calls << "deleteSelected"; }
    void selectAll() override { calls << "selectAll"; }
    void save() override { calls << "save"; }
    void contextHelp() override { calls << "contextHelp"; }

    QLineEdit *edit;
    QLineEdit *other;
    int activations = 0;
    bool refuseClose = false;
    QStringList calls;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuseClose)
            event->ignore();
        else
            MainWindowPage::closeEvent(event);
    }
};

// Delivers a focus-in to a watched child as Qt does when it gets the focus.
inline void giveFocus(QWidget *child)
{
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(child, &in);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Writes the file, making its folder first.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// The staged sample project (its rtosDir names the sample installation), copied
// into a folder of the test's own; returns the project file's path.
inline QString copySampleProject(const QTemporaryDir &dir)
{
    copyTree(QStringLiteral(SAMPLE_PROJECTS_DIR "/sample"), dir.path() + QStringLiteral("/sample"));
    return dir.path() + QStringLiteral("/sample/sample.tnx");
}

// Forgets every setting, so that each test starts as on a first run.
inline void clearSettings()
{
    PXSettings::instance()->clear();
    PXSettings::instance()->sync();
}
