// One project operation at a time. The project work that arrives while an
// operation's question is open (a posted reload, an open, a changed file) runs
// only once that operation has ended, and then only where it is still wanted;
// so does work that arrives twice, and a reload that arrives while a build runs
// waits for its end. Project Settings refuse a folder that holds no
// installation before anything is saved, and offer the settings again.
#include "BuildWindowFixture.h"
#include "editor/FlowDocument.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "workbench/ProjectSettingsChange.h"

#include <QPointer>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

namespace {

// The questions that project operations ask, each asked by one operation on
// the sample project, which stays open.
enum Question {
    LoadRtosFolder,   // a load whose RTOS folder does not exist: choose another?
    LoadSettings,     // the Project Settings that such a load offers
    Settings,         // Project Settings
    SettingsRefusal,  // Project Settings refusing a folder: choose another?
    CloseProject,     // the modified system at Close Project: save?
    OutsideChange,    // a save of a file another program changed: overwrite?
    SaveFailure,      // a save that cannot write a file
    BuildSave,        // Build with modified pages: save them?
    OpenDialog,       // the Open Project dialog
    SaveAsWizard,     // the Save Project As wizard
    NewProjectWizard, // the New Project wizard
    ChangedSource,    // a source shown in an editor changed on disk: reload?
};

const char *const questionNames[] = {"a load's question about its RTOS folder", "the settings a load offers",
                                     "Project Settings", "Project Settings refusing a folder",
                                     "the question at Close Project", "a save's question about outside changes",
                                     "a save's failure", "the build's question", "the Open Project dialog",
                                     "the Save Project As wizard", "the New Project wizard",
                                     "the question about a changed source"};

// The project work that arrives meanwhile.
enum Work { Reload, Open, FileChange };

const char *const workNames[] = {"a reload", "an open", "a changed file"};

const QByteArray changedSource = "#include <L1_api.h>\n\nvoid Changed(void)\n{\n}\n";

// The sample project's body sources that the tests change on disk.
QString dispatcherOf(const QString &folder)
{
    return folder + "/Source/Gateway/dispatcher.c";
}

QString loggerOf(const QString &folder)
{
    return folder + "/Source/Monitor/logger.c";
}

// Changes the system as a command: the system is modified.
void modify(PXSystem *system, const QString &name, const QString &value)
{
    const ProjectSettingsChange::Values before = ProjectSettingsChange::valuesOf(system);
    system->setValue(name, value);
    system->undoStack()->push(new ProjectSettingsChange(system, before, ProjectSettingsChange::valuesOf(system)));
}

} // namespace

class TestProjectOperations : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m = std::make_unique<BuildWindowFixture>();
        QVERIFY(m->window->project());
        m_otherRtos = m->dir.path() + "/rtos2";
        copyTree(SAMPLE_RTOS_DIR, m_otherRtos);
        m_otherProject = m->dir.path() + "/other/sample.tnx";
        copyTree(SAMPLE_PROJECTS_DIR "/sample", m->dir.path() + "/other");
        m_wrongProject = m->dir.path() + "/wrong/sample.tnx";
        copyTree(SAMPLE_PROJECTS_DIR "/sample", m->dir.path() + "/wrong");
        const QString wrongSystem = m->dir.path() + "/wrong/Configuration/sample.system";
        writeFile(wrongSystem,
                  readFile(wrongSystem).replace("rtosDir=\"" SAMPLE_RTOS_DIR "\"", "rtosDir=\"/no/such/rtos\""));
    }

    void cleanup() { m.reset(); }

    // Each kind of work, posted while each kind of question is open, waits
    // until the operation that asks has ended: inside the question the project,
    // its documents and the questions asked stay as they were. Afterwards the
    // work runs where it is still wanted.
    void workWaitsForTheQuestion_data()
    {
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("work");
        for (int question = LoadRtosFolder; question <= ChangedSource; ++question) {
            for (int work = Reload; work <= FileChange; ++work)
                QTest::addRow("%s during %s", workNames[work], questionNames[question]) << question << work;
        }
    }

    void workWaitsForTheQuestion()
    {
        QFETCH(int, question);
        QFETCH(int, work);
        QPointer<PXProject> project = m->window->project();
        PXSystem *system = project->system();
        QPointer<FlowDocument> logger = system->watchSourceFile(loggerOf(m->folder), "LoggerBody");
        QVERIFY(logger);
        const QString loggerText = logger->text();
        if (work == Reload) {
            // Saved naming another folder: a reload is due.
            system->setValue("rtosDir", m_otherRtos);
            QVERIFY(system->saveSystem(true));
        }
        const QString asked = arrange(Question(question));
        bool fired = false;
        bool projectKept = false;
        bool documentKept = false;
        int askedInside = -1;
        m->prompt.whileAsked = [&](const QString &call) {
            if (fired || !call.startsWith(asked))
                return;
            fired = true;
            post(Work(work));
            const int calls = m->prompt.calls.size();
            // Longer than a changed file waits before it is read.
            QTest::qWait(900);
            projectKept = project && m->window->project() == project.data();
            documentKept = logger && logger->text() == loggerText;
            askedInside = m->prompt.calls.size() - calls;
        };
        ask(Question(question));
        QTRY_VERIFY(fired);
        m->prompt.whileAsked = nullptr;
        QVERIFY(projectKept);
        QVERIFY(documentKept);
        QCOMPARE(askedInside, 0);
        QCOMPARE(m->window->project(), project.data());

        // Afterwards: modified files are dropped, and the work runs where wanted.
        m->prompt.answer = PXPrompt::No;
        switch (Work(work)) {
        case Reload:
            if (system->isModified()) {
                QTest::qWait(100);
                QCOMPARE(m->window->project(), project.data());
            } else {
                QTRY_VERIFY(project.isNull());
                QVERIFY(m->window->project());
                QCOMPARE(m->window->project()->system()->rtosDirValue(), m_otherRtos);
            }
            break;
        case Open:
            QTRY_VERIFY(m->window->project()
                        && m->window->project()->projectDirectory() == QFileInfo(m_otherProject).absolutePath());
            break;
        case FileChange:
            QTRY_COMPARE(logger->text(), QString::fromUtf8(changedSource));
            break;
        }
    }

    // Work that arrives twice while a question is open runs once afterwards:
    // two reloads (besides the one that the save asked for) reload once, two opens open the later project only, and a
    // file changed twice is read with its last bytes.
    void workArrivingTwiceRunsOnce_data()
    {
        QTest::addColumn<int>("work");
        for (int work = Reload; work <= FileChange; ++work)
            QTest::newRow(workNames[work]) << work;
    }

    void workArrivingTwiceRunsOnce()
    {
        QFETCH(int, work);
        PXSystem *system = m->window->project()->system();
        QPointer<FlowDocument> logger = system->watchSourceFile(loggerOf(m->folder), "LoggerBody");
        if (work == Reload) {
            modify(system, "rtosDir", m_otherRtos);
            QVERIFY(system->saveSystem(false));
        }
        QStringList opened;
        connect(m->window.get(), &MainWindow::projectOpened, this, [&opened](PXProject *project) {
            opened << project->projectDirectory() + '|' + project->system()->rtosDirValue();
        });
        const QString asked = arrange(LoadRtosFolder);
        const QString laterProject = m->dir.path() + "/later/sample.tnx";
        copyTree(SAMPLE_PROJECTS_DIR "/sample", m->dir.path() + "/later");
        bool fired = false;
        m->prompt.whileAsked = [&](const QString &call) {
            if (fired || !call.startsWith(asked))
                return;
            fired = true;
            for (int twice = 0; twice < 2; ++twice) {
                if (work == Reload)
                    QMetaObject::invokeMethod(m->window.get(), "reloadForSavedRtosDir", Qt::QueuedConnection);
                if (work == Open)
                    QMetaObject::invokeMethod(m->window.get(), "openProject", Qt::QueuedConnection,
                                              Q_ARG(QString, twice == 0 ? m_otherProject : laterProject));
                if (work == FileChange)
                    writeFile(loggerOf(m->folder), changedSource + QByteArray(twice, '\n'));
                QTest::qWait(700);
            }
        };
        ask(LoadRtosFolder);
        QVERIFY(fired);
        m->prompt.whileAsked = nullptr;
        QVERIFY(opened.isEmpty());
        switch (Work(work)) {
        case Reload:
            QTRY_COMPARE(opened.size(), 1);
            QCOMPARE(opened.first(), m->folder + '|' + m_otherRtos);
            break;
        case Open:
            QTRY_COMPARE(opened.size(), 1);
            QCOMPARE(opened.first(), QFileInfo(laterProject).absolutePath() + "|" SAMPLE_RTOS_DIR);
            break;
        case FileChange:
            QTRY_COMPARE(logger->text(), QString::fromUtf8(changedSource + '\n'));
            break;
        }
        QTest::qWait(200);
        QCOMPARE(opened.size(), work == FileChange ? 0 : 1);
    }

    // A folder that holds no installation is refused in the settings before
    // anything is saved, with the offer to choose another; No leaves the
    // project, its files and its settings as they were.
    void settingsRefuseAFolderWithoutInstallation_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no such folder") << "/no/such/rtos" << "The RTOS installation folder /no/such/rtos does not exist.";
        QTest::newRow("no meta-model") << "@/empty"
                                       << "The RTOS installation folder @/empty holds no meta-model: "
                                          "@/empty/share/metamodel has no *.metamodel or *.entity file.";
        QTest::newRow("a name the build cannot take") << "/r\"x"
                                                      << "The RTOS folder /r\"x cannot be used";
        QTest::newRow("no folder") << "" << "No RTOS folder is given.";
    }

    void settingsRefuseAFolderWithoutInstallation()
    {
        QFETCH(QString, folder);
        QFETCH(QString, refusal);
        QVERIFY(QDir().mkpath(m->dir.path() + "/empty"));
        folder.replace("@", m->dir.path());
        refusal.replace("@", m->dir.path());
        QPointer<PXProject> project = m->window->project();
        const QString systemFile = m->folder + "/Configuration/sample.system";
        QVERIFY(m->window->project()->system()->writeEnvironment());
        const QMap<QString, QByteArray> files{{systemFile, readFile(systemFile)},
                                              {m->folder + "/environment.mk", readFile(m->folder + "/environment.mk")}};
        m->prompt.settingsAnswers = QStringList{folder};
        m->prompt.answer = PXPrompt::No;
        m->window->action(MainWindow::ProjectSettings)->trigger();
        QCOMPARE(m->prompt.calls.size(), 2);
        QCOMPARE(m->prompt.calls.first(), QStringLiteral("settings"));
        QVERIFY2(m->prompt.calls.last().startsWith("question|Korvel|The RTOS folder was not changed.\n\n" + refusal),
                 qPrintable(m->prompt.calls.last()));
        QVERIFY(m->prompt.calls.last().endsWith("\n\nDo you want to choose another RTOS folder in the Project Settings?"));
        QCOMPARE(m->window->project(), project.data());
        QCOMPARE(project->system()->rtosDirValue(), QStringLiteral(SAMPLE_RTOS_DIR));
        QVERIFY(!project->system()->isModified());
        for (auto file = files.cbegin(); file != files.cend(); ++file)
            QCOMPARE(readFile(file.key()), file.value());
        QTest::qWait(50);
        QCOMPARE(m->window->project(), project.data());

        // Yes offers the settings again; a folder that holds one is taken.
        m->prompt.calls.clear();
        m->prompt.settingsAnswers = QStringList{folder, m_otherRtos};
        m->prompt.answer = PXPrompt::Yes;
        QTest::ignoreMessage(QtWarningMsg, "rtosTopDir changed, reloading project");
        m->window->action(MainWindow::ProjectSettings)->trigger();
        QCOMPARE(m->prompt.calls.size(), 3);
        QCOMPARE(m->prompt.calls.last(), QStringLiteral("settings"));
        QVERIFY(project.isNull());
        QCOMPARE(m->window->project()->system()->rtosDirValue(), m_otherRtos);
        QVERIFY(readFile(systemFile).contains("rtosDir=\"" + m_otherRtos.toUtf8() + "\""));
        QVERIFY(readFile(m->folder + "/environment.mk").startsWith("RTOS_DIR=" + m_otherRtos.toUtf8() + "\n"));
    }

    // A folder that holds an installation without the project's types passes
    // the settings; the reload that fails on it asks once, and the reload that
    // the settings' own save asked for does not run inside that question nor
    // ask it again afterwards.
    void aFailedReloadAsksOnce()
    {
        const QString partial = m->dir.path() + "/partial";
        copyTree(SAMPLE_RTOS_DIR, partial);
        for (const char *platform : {"/posix32/metamodel/posix32.platform", "/cortexm3/metamodel/cortexm3.platform"})
            QVERIFY(QFile::remove(partial + platform));
        QPointer<PXProject> project = m->window->project();
        m->prompt.settingsAnswers = QStringList{partial};
        m->prompt.answer = PXPrompt::No;
        int questions = 0;
        bool projectKept = true;
        m->prompt.whileAsked = [&](const QString &call) {
            if (!call.startsWith("question|"))
                return;
            ++questions;
            QTest::qWait(100);
            projectKept = projectKept && m->window->project() == project.data();
        };
        QTest::ignoreMessage(QtWarningMsg, "rtosTopDir changed, reloading project");
        m->window->action(MainWindow::ProjectSettings)->trigger();
        QTest::qWait(200);
        m->prompt.whileAsked = nullptr;
        QCOMPARE(questions, 1);
        QVERIFY(projectKept);
        QCOMPARE(m->window->project(), project.data());
        QVERIFY(m->prompt.calls.last().startsWith("question|Korvel|The project " + m->projectPath + " could not be opened."));
    }

private:
    // Prepares the question; returns the start of its call.
    QString arrange(Question question)
    {
        PXSystem *system = m->window->project()->system();
        const QString systemFile = m->folder + "/Configuration/sample.system";
        switch (question) {
        case LoadRtosFolder:
            m->prompt.answer = PXPrompt::No;
            return "question|Korvel|The project " + m_wrongProject;
        case LoadSettings:
            m->prompt.answer = PXPrompt::Yes;
            return "settings";
        case Settings:
            return "settings";
        case SettingsRefusal:
            m->prompt.settingsAnswers = QStringList{"/no/such/rtos"};
            m->prompt.answer = PXPrompt::No;
            return "question|Korvel|The RTOS folder was not changed.";
        case CloseProject:
            modify(system, "systemVersion", "2.5");
            m->prompt.answer = PXPrompt::Cancel;
            return "question|Korvel|The system has been modified.";
        case OutsideChange:
            modify(system, "systemVersion", "2.5");
            writeFile(systemFile, readFile(systemFile) + "<!-- changed outside -->\n");
            m->prompt.answer = PXPrompt::No;
            return "question|Korvel|The file " + systemFile + " has been changed outside Korvel";
        case SaveFailure: {
            modify(system, "systemVersion", "2.5");
            const QString positions = systemFile + ".application.map";
            QFile::remove(positions);
            QDir().mkdir(positions);
            return "critical|Korvel|Could not save " + positions;
        }
        case BuildSave:
            m->addModifiedPage();
            return "confirmBuild";
        case OpenDialog:
            return "file|Open Project";
        case SaveAsWizard:
            return "saveProjectAs|";
        case NewProjectWizard:
            return "newProject";
        case ChangedSource: {
            FlowDocument *shown = system->watchSourceFile(dispatcherOf(m->folder), "DispatcherBody");
            shown->setOpenInEditor(true);
            m->prompt.answer = PXPrompt::No;
            return "question|Korvel|The file " + dispatcherOf(m->folder) + " has been modified outside of editor.";
        }
        }
        return QString();
    }

    // Runs the operation that asks the question.
    void ask(Question question)
    {
        MainWindow *window = m->window.get();
        switch (question) {
        case LoadRtosFolder:
        case LoadSettings:
            QMetaObject::invokeMethod(window, "openProject", Q_ARG(QString, m_wrongProject));
            break;
        case Settings:
        case SettingsRefusal:
            window->action(MainWindow::ProjectSettings)->trigger();
            break;
        case CloseProject:
            QMetaObject::invokeMethod(window, "closeProject");
            break;
        case OutsideChange:
        case SaveFailure:
            // As a diagram page saves it.
            window->project()->system()->saveSystem(false);
            break;
        case BuildSave:
            window->action(MainWindow::Build)->trigger();
            break;
        case OpenDialog:
            window->action(MainWindow::OpenProject)->trigger();
            break;
        case SaveAsWizard:
            window->action(MainWindow::SaveProjectAs)->trigger();
            break;
        case NewProjectWizard:
            window->action(MainWindow::NewProject)->trigger();
            break;
        case ChangedSource:
            writeFile(dispatcherOf(m->folder), changedSource);
            break;
        }
    }

    // Posts the work, as the event loop brings it.
    void post(Work work)
    {
        switch (work) {
        case Reload:
            QMetaObject::invokeMethod(m->window.get(), "reloadForSavedRtosDir", Qt::QueuedConnection);
            break;
        case Open:
            QMetaObject::invokeMethod(m->window.get(), "openProject", Qt::QueuedConnection,
                                      Q_ARG(QString, m_otherProject));
            break;
        case FileChange:
            writeFile(loggerOf(m->folder), changedSource);
            break;
        }
    }

    std::unique_ptr<BuildWindowFixture> m;
    QString m_otherRtos;
    QString m_otherProject;
    QString m_wrongProject;
};

QTEST_MAIN(TestProjectOperations)
#include "tst_ProjectOperations.moc"
