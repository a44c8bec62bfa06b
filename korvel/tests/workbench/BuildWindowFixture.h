#pragma once

#include "workbench/BuildOutput.h"
#include "FakeMake.h"
#include "PromptRecorder.h"
#include "WorkbenchTestSupport.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// Double-clicks a cell of the Error List with the mouse, in the shown window;
// returns the current page afterwards.
inline MainWindowPage *doubleClickErrorRow(MainWindow *window, int row, int column)
{
    window->resize(900, 700);
    window->show();
    QApplication::setActiveWindow(window);
    window->showDock(window->dock(MainWindow::ErrorsDock));
    QTableView *table = window->errorTable();
    const QRect cell = table->visualRect(window->errorModel()->index(row, column));
    if (cell.isEmpty())
        return nullptr;
    // A double click as the window system delivers it: a click, then the second
    // press as a double click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    return window->currentPage();
}

// A page whose save writes nothing and unmarks it, unless told to fail.
class SavingPage : public TestPage
{
public:
    using TestPage::TestPage;
    void save() override
    {
        TestPage::save();
        if (!saveFails)
            setModified(false);
    }
    bool saveFails = false;
};

// The main window with a copy of the sample project open, the prompt recorder
// answering and the stand-in make as the "Make" setting.
struct BuildWindowFixture
{
    BuildWindowFixture()
    {
        clearSettings();
        for (const char *name : {"FAKE_MAKE_EXIT", "FAKE_MAKE_SPLIT", "FAKE_MAKE_CHILD", "FAKE_MAKE_STUBBORN",
                                 "FAKE_MAKE_HOLD", "FAKE_MAKE_PRINT"})
            qunsetenv(name);
        projectPath = copySampleProject(dir);
        folder = QFileInfo(projectPath).absolutePath();
        make = writeFakeMake(dir.path());
        log = dir.path() + QStringLiteral("/calls");
        hold = dir.path() + QStringLiteral("/release");
        qputenv("FAKE_MAKE_LOG", log.toUtf8());
        PXSettings::instance()->setMake(make);
        window = std::make_unique<MainWindow>();
        QMetaObject::invokeMethod(window.get(), "openProject", Q_ARG(QString, projectPath));
    }

    bool isOn(MainWindow::Action which) const { return window->action(which)->isEnabled(); }
    bool isShown(MainWindow::Action which) const { return window->action(which)->isVisible(); }
    QString pane() const { return window->outputPane()->toPlainText(); }
    QStringList calls() const { return fakeMakeCalls(log); }
    // Makes the fake make wait until release() before it ends.
    void holdMake() { qputenv("FAKE_MAKE_HOLD", hold.toUtf8()); }
    void release()
    {
        QFile file(hold);
        file.open(QIODevice::WriteOnly);
    }
    // Waits until the build actions are back and the output is shown.
    bool waitForIdle() const
    {
        for (int i = 0; i < 1000 && (!isOn(MainWindow::Build) || window->buildOutput()->hasPending()); ++i)
            QTest::qWait(10);
        return isOn(MainWindow::Build) && !window->buildOutput()->hasPending();
    }
    SavingPage *addModifiedPage()
    {
        auto *page = new SavingPage(window.get(), QStringLiteral("Edited"));
        window->addPage(page, true);
        page->setModified(true);
        return page;
    }

    PromptRecorder prompt;
    QTemporaryDir dir;
    QString projectPath;
    QString folder;
    QString make;
    QString log;
    QString hold;
    std::unique_ptr<MainWindow> window;
};
