// Build, Run and Clean through the main window on the sample project, with a
// stand-in make: the command lines, the make files written first, the question
// before saving, the end texts, the action states while a command runs, Stop,
// and the reloads that a build's own save asks for (before make starts) or that
// arrive while it runs (after its end).
#include "BuildWindowFixture.h"
#include "workbench/TabDockWidget.h"
#include "build/BuildProcess.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "workbench/ProjectSettingsChange.h"

#include <QPointer>
#include <QUndoStack>

#include <QStandardItemModel>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

QStringList rows(QStandardItemModel *model)
{
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row)
        lines << QStringList{model->index(row, 0).data().toString(), model->index(row, 1).data().toString(),
                             model->index(row, 2).data().toString()}
                     .join('|');
    return lines;
}

// A page whose save saves the system, as a diagram page's does.
class SystemPage : public TestPage
{
public:
    SystemPage(MainWindow *window, PXSystem *system)
        : TestPage(window, QStringLiteral("System"))
        , m_system(system)
    {
    }
    void save() override
    {
        TestPage::save();
        if (m_system->saveSystem(false))
            setModified(false);
    }

private:
    PXSystem *m_system;
};

} // namespace

class TestBuild : public QObject
{
    Q_OBJECT

private slots:
    void init() { m = std::make_unique<BuildWindowFixture>(); QVERIFY(m->window->project()); }
    void cleanup() { m.reset(); }

    // The Output dock slid in for a build stays while the build runs: a click
    // into a page just before F8, or during the build, does not slide it out;
    // once the build has ended it slides out as that click asked.
    void outputDockStaysWhileTheBuildRuns()
    {
        auto *page = new TestPage(m->window.get(), QStringLiteral("Page"));
        m->window->addPage(page, true);
        m->window->resize(900, 700);
        m->window->show();
        TabDockWidget *output = m->window->dock(MainWindow::OutputDock);
        m->window->showDock(output);
        m->window->setActivePage(page);
        QVERIFY(output->hideTimer().isActive());
        m->holdMake();
        m->window->action(MainWindow::Build)->trigger();
        QVERIFY(!output->hideTimer().isActive());
        m->window->setActivePage(page);
        QTest::qWait(TabDockWidget::hideDelay + TabDockWidget::slideDuration + 300);
        QVERIFY(output->isVisible());
        m->release();
        QVERIFY(m->waitForIdle());
        QVERIFY(output->hideTimer().isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!output->isVisible(), 3000);
    }

    // Build with nothing modified: no question; environment.mk and the Makefile
    // are there when make starts; the actions while it works; the output and the
    // error rows; the end.
    void build()
    {
        QFile::remove(m->folder + "/Makefile");
        QFile::remove(m->folder + "/environment.mk");
        m->window->output("old output\n");
        m->holdMake();
        qputenv("FAKE_MAKE_SPLIT", "1");
        m->window->action(MainWindow::Build)->trigger();

        QCOMPARE(m->window->currentDock(), m->window->dock(MainWindow::OutputDock));
        QVERIFY(!m->isOn(MainWindow::Build));
        QVERIFY(!m->isOn(MainWindow::Run));
        QVERIFY(!m->isOn(MainWindow::Clean));
        QVERIFY(!m->isOn(MainWindow::Stop));
        QVERIFY(m->isShown(MainWindow::Cancel));
        m->release();
        QVERIFY(m->waitForIdle());
        QVERIFY(m->isOn(MainWindow::Run));
        QVERIFY(m->isOn(MainWindow::Clean));
        QVERIFY(!m->isOn(MainWindow::Stop));
        QVERIFY(!m->isShown(MainWindow::Cancel));

        QCOMPARE(m->calls(), QStringList{"all|"});
        QVERIFY(!m->prompt.calls.contains("confirmBuild"));
        const QString pane = m->pane();
        QVERIFY(!pane.contains("old output"));
        QVERIFY(pane.contains(QStringLiteral("make: Entering directory %1\nhas environment.mk\nhas Makefile\n")
                                  .arg(m->folder)));
        QVERIFY(pane.endsWith("Build succeeded\n"));
        // The line printed in two pieces is one row, as printed.
        QStringList errors = rows(m->window->errorModel());
        errors.sort();
        QCOMPARE(errors, (QStringList{"error: split|Source/main.c|12", "error: x undeclared|Source/main.c|3",
                                      "warning: y|Source/main.c|7"}));
        QCOMPARE(QString::fromUtf8(readFile(m->folder + "/environment.mk")),
                 QStringLiteral("RTOS_DIR=%1\nPROJECT_GEN=%1/bin/Loomwright-posix32\nPROJECT_NAME=sample.tnx\n")
                     .arg(SAMPLE_RTOS_DIR));
        QVERIFY(readFile(m->folder + "/Makefile").startsWith("include environment.mk\nall:\n"));
    }

    // Run: while the program runs Stop is on and Cancel hidden.
    void run()
    {
        m->holdMake();
        m->window->action(MainWindow::Run)->trigger();
        QVERIFY(!m->isOn(MainWindow::Build));
        QVERIFY(!m->isOn(MainWindow::Run));
        QVERIFY(!m->isOn(MainWindow::Clean));
        QVERIFY(m->isOn(MainWindow::Stop));
        QVERIFY(!m->isShown(MainWindow::Cancel));
        m->release();
        QVERIFY(m->waitForIdle());
        QVERIFY(!m->isOn(MainWindow::Stop));
        QCOMPARE(m->calls(), QStringList{"-C|Output|run|"});
        QVERIFY(m->pane().endsWith("Build succeeded\n"));
    }

    void endTexts_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QByteArray>("exitCode");
        QTest::addColumn<QString>("end");
        QTest::newRow("succeeded") << "@make" << QByteArray("0") << "Build succeeded\n";
        QTest::newRow("failed") << "@make" << QByteArray("2") << "Build failed, exit code: 2 command: @make all\n";
        QTest::newRow("no program") << "@dir/none" << QByteArray("0")
                                    << "Failed to start: @dir/none all (@dir/none: No such file or directory)\n";
    }

    void endTexts()
    {
        QFETCH(QString, make);
        QFETCH(QByteArray, exitCode);
        QFETCH(QString, end);
        const auto filled = [this](QString text) { return text.replace("@make", m->make).replace("@dir", m->dir.path()); };
        PXSettings::instance()->setMake(filled(make));
        qputenv("FAKE_MAKE_EXIT", exitCode);
        m->window->action(MainWindow::Build)->trigger();
        QVERIFY(m->waitForIdle());
        QVERIFY(m->pane().endsWith(filled(end)));
        QVERIFY(!m->isShown(MainWindow::Cancel));
    }

    // The question before a build saves modified pages, and its setting.
    void buildQuestion_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("dontAskAgain");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("built");
        QTest::addColumn<int>("storedAfter");
        QTest::newRow("nothing modified") << 0 << false << false << false << false << true << 0;
        QTest::newRow("Yes") << 0 << true << true << false << true << true << 0;
        QTest::newRow("No") << 0 << true << false << false << true << false << 0;
        QTest::newRow("Yes, don't ask again") << 0 << true << true << true << true << true << 1;
        QTest::newRow("No, don't ask again") << 0 << true << false << true << true << false << 0;
        QTest::newRow("setting 1") << 1 << true << false << false << false << true << 1;
        QTest::newRow("setting 2") << 2 << true << false << false << false << true << 2;
    }

    void buildQuestion()
    {
        QFETCH(int, stored);
        QFETCH(bool, modified);
        QFETCH(bool, yes);
        QFETCH(bool, dontAskAgain);
        QFETCH(bool, asked);
        QFETCH(bool, built);
        QFETCH(int, storedAfter);
        for (const char *command : {"Build", "Run"}) {
            const bool build = QLatin1String(command) == QLatin1String("Build");
            PXSettings::instance()->setBuildDontAsk(stored);
            QFile::remove(m->folder + "/environment.mk");
            QFile::remove(m->log);
            m->window->output("old output\n");
            SavingPage *page = modified ? m->addModifiedPage() : nullptr;
            m->prompt.calls.clear();
            m->prompt.buildAnswers = {{yes, dontAskAgain}};
            m->window->action(build ? MainWindow::Build : MainWindow::Run)->trigger();
            QVERIFY(m->waitForIdle());
            QCOMPARE(m->prompt.calls.contains("confirmBuild"), asked);
            QCOMPARE(m->calls(), built ? QStringList{build ? "all|" : "-C|Output|run|"} : QStringList());
            QCOMPARE(QFile::exists(m->folder + "/environment.mk"), built);
            QCOMPARE(m->pane().startsWith("old output"), !built);
            if (page) {
                QCOMPARE(page->calls.contains("save"), built);
                QCOMPARE(page->isModified(), !built);
                page->setModified(false);
                page->close();
            }
            QCOMPARE(PXSettings::instance()->buildDontAsk(), storedAfter);
        }
    }

    // Clean asks nothing and saves nothing, and still writes the make files.
    void clean()
    {
        SavingPage *page = m->addModifiedPage();
        QFile::remove(m->folder + "/environment.mk");
        m->window->output("main.c:1: error: stale\n");
        QCOMPARE(m->window->errorModel()->rowCount(), 1);
        m->window->action(MainWindow::Clean)->trigger();
        QVERIFY(m->waitForIdle());
        QVERIFY(m->prompt.calls.isEmpty());
        QVERIFY(page->calls.isEmpty());
        QVERIFY(page->isModified());
        QCOMPARE(m->calls(), QStringList{"clean|"});
        QVERIFY(m->pane().contains("has environment.mk\n"));
        QVERIFY(!m->pane().contains("stale"));
        QCOMPARE(m->window->errorModel()->rowCount(), 2);
        QVERIFY(m->pane().endsWith("Build succeeded\n"));
    }

    // A page that could not be saved keeps the build from running on its old file.
    void failedSaveBuildsNothing()
    {
        PXSettings::instance()->setBuildDontAsk(1);
        SavingPage *page = m->addModifiedPage();
        page->saveFails = true;
        m->window->action(MainWindow::Build)->trigger();
        QVERIFY(m->isOn(MainWindow::Build));
        QVERIFY(m->calls().isEmpty());
        QCOMPARE(m->pane(), QStringLiteral("Not every file could be saved; nothing was built.\n"));
    }

    // Stop (while the program runs) and Cancel (while make builds) end make and
    // the child it started.
    void stopEndsMakeAndWhatItStarted_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("stop");
        QTest::addColumn<QString>("line");
        QTest::newRow("Stop a run") << int(MainWindow::Run) << int(MainWindow::Stop) << "-C Output run";
        QTest::newRow("Cancel a build") << int(MainWindow::Build) << int(MainWindow::Cancel) << "all";
    }

    void stopEndsMakeAndWhatItStarted()
    {
        QFETCH(int, command);
        QFETCH(int, stop);
        QFETCH(QString, line);
        const QString childFile = m->dir.path() + "/child";
        qputenv("FAKE_MAKE_CHILD", childFile.toUtf8());
        m->holdMake();
        m->window->action(MainWindow::Action(command))->trigger();
        const qint64 child = waitForChildId(childFile);
        QVERIFY(child > 0);
        QAction *stopAction = m->window->action(MainWindow::Action(stop));
        QVERIFY(stopAction->isEnabled() && stopAction->isVisible());
        stopAction->trigger();
        QVERIFY(m->waitForIdle());
        QVERIFY(m->pane().endsWith(QStringLiteral("Build stopped by the user, command: %1 %2\n").arg(m->make, line)));
        QVERIFY(!m->isOn(MainWindow::Stop));
        QVERIFY(!m->isShown(MainWindow::Cancel));
        QTRY_VERIFY_WITH_TIMEOUT(!processIsAlive(child), BuildProcess::graceMilliseconds + 3000);
    }

    // Closing the project, or opening another, ends a build that still runs,
    // with what it started, and the Output pane says so.
    void closingTheProjectEndsTheBuild_data()
    {
        QTest::addColumn<bool>("openAnother");
        QTest::newRow("Close Project") << false;
        QTest::newRow("another project opened") << true;
    }

    void closingTheProjectEndsTheBuild()
    {
        QFETCH(bool, openAnother);
        const QString childFile = m->dir.path() + "/child";
        qputenv("FAKE_MAKE_CHILD", childFile.toUtf8());
        m->holdMake();
        m->window->action(MainWindow::Build)->trigger();
        const qint64 child = waitForChildId(childFile);
        QVERIFY(child > 0);
        if (openAnother) {
            copyTree(SAMPLE_PROJECTS_DIR "/sample", m->dir.path() + "/other");
            QVERIFY(QMetaObject::invokeMethod(m->window.get(), "openProject",
                                              Q_ARG(QString, m->dir.path() + "/other/sample.tnx")));
            QCOMPARE(m->window->project()->projectDirectory(), m->dir.path() + "/other");
            QVERIFY(m->isOn(MainWindow::Build));
        } else {
            QVERIFY(QMetaObject::invokeMethod(m->window.get(), "closeProject"));
            QVERIFY(!m->window->project());
            QVERIFY(!m->window->builder());
            QVERIFY(!m->isOn(MainWindow::Build));
        }
        QVERIFY(!m->isShown(MainWindow::Cancel));
        QTRY_VERIFY_WITH_TIMEOUT(!processIsAlive(child), 5000);
        QVERIFY(m->waitForIdle() || !m->window->project());
        QTRY_VERIFY(!m->window->buildOutput()->hasPending());
        QVERIFY2(m->pane().endsWith(
                     QStringLiteral("Build stopped because the project was closed, command: %1 all\n").arg(m->make)),
                 qPrintable(m->pane()));
        QCOMPARE(m->pane().count("Build "), 1);
    }

    // A reload that arrives while a build runs (Project Settings naming another
    // RTOS folder, or a save that names one) waits for the build's end, which
    // stays in the Output pane; then the project is loaded again.
    void reloadWaitsForTheBuild_data()
    {
        QTest::addColumn<bool>("bySettings");
        QTest::newRow("Project Settings") << true;
        QTest::newRow("a save") << false;
    }

    void reloadWaitsForTheBuild()
    {
        QFETCH(bool, bySettings);
        const QString otherRtos = m->dir.path() + "/rtos2";
        copyTree(SAMPLE_RTOS_DIR, otherRtos);
        QPointer<PXProject> project = m->window->project();
        m->holdMake();
        m->window->action(MainWindow::Build)->trigger();
        QVERIFY(!m->isOn(MainWindow::Build));
        if (bySettings) {
            m->prompt.settingsAnswers = QStringList{otherRtos};
            QTest::ignoreMessage(QtWarningMsg, "rtosTopDir changed, reloading project");
            m->window->action(MainWindow::ProjectSettings)->trigger();
        } else {
            PXSystem *system = project->system();
            const ProjectSettingsChange::Values before = ProjectSettingsChange::valuesOf(system);
            system->setValue("rtosDir", otherRtos);
            system->undoStack()->push(new ProjectSettingsChange(system, before, ProjectSettingsChange::valuesOf(system)));
            QVERIFY(system->saveSystem(false));
        }
        QTest::qWait(300);
        QCOMPARE(m->window->project(), project.data());
        QVERIFY(!m->isOn(MainWindow::Build));
        m->release();
        QTRY_VERIFY(project.isNull());
        QVERIFY(m->window->project());
        QCOMPARE(m->window->project()->system()->rtosDirValue(), otherRtos);
        QVERIFY(m->pane().endsWith("Build succeeded\n"));
        QCOMPARE(m->calls(), QStringList{"all|"});
    }

    // A build whose save names another RTOS folder (after an earlier save of
    // that change failed) runs on the project loaded again against it: the
    // reload comes before make starts, and make is not stopped by it.
    void buildRunsOnTheReloadedProject()
    {
        const QString otherRtos = m->dir.path() + "/rtos2";
        copyTree(SAMPLE_RTOS_DIR, otherRtos);
        QPointer<PXProject> project = m->window->project();
        const QString positions = m->folder + "/Configuration/sample.system.application.map";
        QFile::remove(positions);
        QVERIFY(QDir().mkdir(positions));
        m->prompt.settingsAnswers = QStringList{otherRtos};
        QTest::ignoreMessage(QtWarningMsg, "rtosTopDir changed, reloading project");
        m->window->action(MainWindow::ProjectSettings)->trigger();
        QCOMPARE(m->window->project(), project.data());
        QVERIFY(project->system()->isModified());
        QVERIFY(QDir().rmdir(positions));

        // The page whose save saves the system, as a diagram page's does.
        auto *page = new SystemPage(m->window.get(), project->system());
        m->window->addPage(page, true);
        page->setModified(true);
        m->prompt.calls.clear();
        m->prompt.buildAnswers = {{true, false}};
        qputenv("FAKE_MAKE_PRINT", (m->folder + "/environment.mk").toUtf8());
        m->window->action(MainWindow::Build)->trigger();
        QVERIFY(project.isNull());
        QVERIFY(m->window->project());
        QVERIFY(m->waitForIdle());
        QCOMPARE(m->prompt.calls, QStringList{"confirmBuild"});
        QCOMPARE(m->calls(), QStringList{"all|"});
        QVERIFY(m->pane().contains("RTOS_DIR=" + otherRtos + "\n"));
        QVERIFY(m->pane().endsWith("Build succeeded\n"));
        QCOMPARE(m->window->project()->system()->rtosDirValue(), otherRtos);
        QTest::qWait(100);
        QVERIFY(m->pane().endsWith("Build succeeded\n"));
    }

private:
    std::unique_ptr<BuildWindowFixture> m;
};

QTEST_MAIN(TestBuild)
#include "tst_Build.moc"
