// The project commands of the main window: New Project, Open (a project that
// does not load keeps the open one), the save question on the way out, Save
// Project As and Project Settings.
#include "ObeyingPermissionBits.h"
#include "PromptRecorder.h"
#include "WorkbenchTestSupport.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "workbench/ProjectCopy.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QUndoStack>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every entry under the folder, relative to it, sorted.
QStringList entries(const QString &folder)
{
    // The folder must come without a trailing slash, because size() + 1 characters are cut from
    // each path: for "/t/demo", "/t/demo/Include/Nodes" becomes "Include/Nodes".
    QStringList found;
    // Hidden brings in names such as .trash. Without QDir::System, pipes and dangling links are
    // not listed. Without FollowSymlinks, a link to a folder appears by its own name but nothing
    // below it does, so a link that leads back up cannot make the walk endless.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next().mid(folder.size() + 1);
    // QDirIterator promises no order, so lists can be compared only once sorted. The order is by
    // character code: capitals come before small letters, "Source" before "demo.tnx".
    found.sort();
    return found;
}

// The text of the link at path.
QByteArray linkText(const QByteArray &path)
{
    // readlink() writes no terminating zero and returns the length, so the buffer is cut to that.
    // The raw text is wanted here because QFileInfo::symLinkTarget() gives an absolute path, which
    // hides whether the link was written relative.
    QByteArray text(4096, '\0');
    const ssize_t length = ::readlink(path.constData(), text.data(), size_t(text.size()));
    return length < 0 ? QByteArray("(no link)") : text.left(int(length));
}

// Read from the settings and not from the menu actions, so a test sees what is stored, in stored
// order.
QStringList recentList()
{
    return PXSettings::instance()->value("recentProjectList").toStringList();
}

} // namespace

// Drives a real MainWindow, or ProjectCopy directly, against a sample project on disk, with
// PromptRecorder giving the answers and noting the questions. A test usually sets the answers
// first, triggers one command, then compares the recorded calls, the window's project and the
// files. Qt Test runs init() and cleanup() around each test function and each data row, so a row
// starts with cleared settings and a new copy of the sample.
class TestProjects : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The recent list lives in the settings, which outlast a test, so entries of an earlier
        // row would otherwise show up in this one.
        clearSettings();
        QVERIFY(m_dir.isValid());
        m_projectPath = copySampleProject(m_dir);
        m_folder = QFileInfo(m_projectPath).absolutePath();
    }

    // Names of any bytes too, which a QDir cannot name.
    void cleanup() { std::filesystem::remove_all(QFile::encodeName(m_dir.path()).toStdString()); }

    // New "demo" project: the folders and the bytes of both files.
    void newProject()
    {
        // Locals are destroyed in reverse order: with the recorder declared first, the window goes
        // while the recorder still exists, should a question come up during its closing.
        PromptRecorder prompt;
        MainWindow window;
        // Neither "L" nor "demo" exists yet, so the command has to make the parent folder as well
        // as the project's own.
        const QString location = m_dir.path() + "/L/demo";
        prompt.newProjectAnswer = PXNewProject{location + "/demo.tnx", SAMPLE_RTOS_DIR};
        window.action(MainWindow::NewProject)->trigger();
        QVERIFY(window.project());
        QCOMPARE(window.project()->projectDirectory(), location);
        // The list is exact: an extra file fails the test just as a missing one does.
        QCOMPARE(entries(location), (QStringList{"Configuration", "Configuration/demo.system", "Include",
                                                 "Include/Nodes", "Makefile", "Source", "demo.tnx"}));
        // Compared byte for byte, so a newline after the last tag would count as a difference.
        QCOMPARE(readFile(location + "/demo.tnx"),
                 QByteArray("<?xml version=\"1.0\"?>\n<project systemRelativePath=\"Configuration/demo.system\"/>"));
        QCOMPARE(readFile(location + "/Configuration/demo.system"),
                 QByteArray("<?xml version=\"1.0\"?>\n<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.4\"/>"));
        QCOMPARE(PXSettings::instance()->lastRtosDir(), QStringLiteral(SAMPLE_RTOS_DIR));
        QCOMPARE(window.windowTitle(), QStringLiteral("demo.tnx - Korvel-1.6.9.0"));
        QCOMPARE(recentList(), QStringList{location + "/demo.tnx"});
        // The one call shows that nothing else was asked: no project was open, so there was
        // nothing to save first.
        QCOMPARE(prompt.calls, QStringList{"newProject"});
    }

    // The RTOS folder goes into the system description as typed, escaped for XML.
    void newProjectEscapesTheRtosFolder()
    {
        PromptRecorder prompt;
        MainWindow window;
        const QString location = m_dir.path() + "/odd";
        prompt.newProjectAnswer = PXNewProject{location + "/odd.tnx", "/r\"&<x"};
        window.action(MainWindow::NewProject)->trigger();
        // The quote becomes &quot;, the ampersand &amp; and the less-than sign &lt;. The ampersand
        // has to be escaped before the others: done last, it would turn &quot; into &amp;quot;.
        QCOMPARE(readFile(location + "/Configuration/odd.system"),
                 QByteArray("<?xml version=\"1.0\"?>\n<system rtosDir=\"/r&quot;&amp;&lt;x\" version=\"1.4\"/>"));
        // The build cannot use it: the project does not open, and that is told
        // with the offer to choose another folder.
        QVERIFY(!window.project());
        // The second call is the question below. No "settings" call follows it, so the settings
        // were not opened.
        QCOMPARE(prompt.calls.size(), 2);
        // The message shows the folder as typed, not in its escaped form. Only the start is
        // compared, which leaves the reason after it open.
        QVERIFY2(prompt.calls.last().startsWith("question|Korvel|The project " + location
                                                + "/odd.tnx could not be opened.\n\nThe RTOS folder /r\"&<x cannot be used"),
                 qPrintable(prompt.calls.last()));
    }

    // A project whose RTOS folder is wrong tells why, offers the settings, and
    // opens with the folder chosen there, saved at once.
    void wrongRtosFolderIsMendedInTheSettings()
    {
        const QString systemFile = m_folder + "/Configuration/sample.system";
        // The swap works only while the sample names SAMPLE_RTOS_DIR literally. If it did not,
        // replace() would change nothing, the project would open at once and the checks below
        // would fail.
        writeFile(systemFile, readFile(systemFile).replace("rtosDir=\"" SAMPLE_RTOS_DIR "\"", "rtosDir=\"/no/such/rtos\""));
        PromptRecorder prompt;
        prompt.answer = PXPrompt::Yes;
        prompt.settingsAnswers = QStringList{SAMPLE_RTOS_DIR};
        MainWindow window;
        // Must stand before the call that logs the message. It is also a check: Qt Test fails the
        // function if the announced message never comes.
        QTest::ignoreMessage(QtCriticalMsg, "The RTOS installation folder /no/such/rtos does not exist.");
        QVERIFY(QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, m_projectPath)));
        QVERIFY(window.project());
        // Two calls, the question and then the settings: the second load, with the mended folder,
        // raises no further question.
        QCOMPARE(prompt.calls.size(), 2);
        QCOMPARE(prompt.calls.first(), "question|Korvel|The project " + m_projectPath
                                           + " could not be opened.\n\nThe RTOS installation folder /no/such/rtos does "
                                             "not exist.\n\nDo you want to choose another RTOS folder in the Project "
                                             "Settings?");
        QCOMPARE(prompt.calls.last(), QStringLiteral("settings"));
        // Read from the disk and not from the open project, which proves that the chosen folder
        // was saved without a save command.
        QVERIFY(readFile(systemFile).contains("rtosDir=\"" SAMPLE_RTOS_DIR "\""));
        QCOMPARE(window.windowTitle(), QStringLiteral("sample.tnx - Korvel-1.6.9.0"));
    }

    // A new project goes only where no folder is: nothing there is replaced, and
    // the open project stays open.
    void newProjectWhereAFolderIs()
    {
        PromptRecorder prompt;
        MainWindow window;
        open(window);
        // The file has the very name the new project would use, so any overwriting would show in
        // its content.
        writeFile(m_dir.path() + "/taken/taken.tnx", "mine");
        prompt.newProjectAnswer = PXNewProject{m_dir.path() + "/taken/taken.tnx", SAMPLE_RTOS_DIR};
        window.action(MainWindow::NewProject)->trigger();
        QCOMPARE(readFile(m_dir.path() + "/taken/taken.tnx"), QByteArray("mine"));
        QCOMPARE(prompt.calls, (QStringList{"newProject",
                                            "critical|Korvel|Directory already exists.\nSelect another directory"}));
        QCOMPARE(window.project()->projectDirectory(), m_folder);
    }

    // With newProjectAnswer left unset the recorder answers as a cancelled dialog does. The open
    // project must then stay, without a message.
    void newProjectCancelled()
    {
        PromptRecorder prompt;
        MainWindow window;
        open(window);
        window.action(MainWindow::NewProject)->trigger();
        QCOMPARE(prompt.calls, QStringList{"newProject"});
        QCOMPARE(window.project()->projectDirectory(), m_folder);
    }

    // A project that does not open is told, and the open one stays open with
    // its pages; the recent list keeps the entry.
    void failedOpenKeepsTheOpenProject_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        // An empty content means that the file is not written at all. "@path" stands for the full
        // path, which the test function fills in.
        QTest::newRow("vanished") << "gone/gone.tnx" << QByteArray() << "File @path does not exist";
        QTest::newRow("malformed") << "bad/bad.tnx" << QByteArray("<project") << "Parse error at line";
        // Well-formed XML with another root element: it passes the parser and is refused only for
        // what it contains.
        QTest::newRow("not a project") << "other/other.tnx" << QByteArray("<system/>")
                                       << "The file is not an project file.";
    }

    void failedOpenKeepsTheOpenProject()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        const QString path = m_dir.path() + "/" + file;
        if (!content.isEmpty())
            writeFile(path, content);
        // Set before the project is opened, which then goes in front: {path} becomes
        // {m_projectPath, path}. That is why the failing project is triggered at index 1 below.
        PXSettings::instance()->setValue("recentProjectList", QStringList{path});
        PromptRecorder prompt;
        MainWindow window;
        open(window);
        auto *page = new TestPage(&window, "Kept");
        window.addPage(page, true);
        // A QPointer turns null when its object is deleted. A plain pointer could match by chance
        // if a reloaded project were given the same address.
        QPointer<PXProject> project = window.project();

        QCOMPARE(window.recentProjectAction(1)->text(), path);
        window.recentProjectAction(1)->trigger();

        QCOMPARE(window.project(), project.data());
        // The page must be the very same object: a project closed and opened again would have lost
        // it, even if the title looked right.
        QCOMPARE(window.pages(), QList<MainWindowPage *>{page});
        QCOMPARE(window.windowTitle(), QStringLiteral("sample.tnx - Korvel-1.6.9.0"));
        QVERIFY(window.action(MainWindow::Build)->isEnabled());
        // The order is the one from before the click: a failed open neither moves its entry to the
        // front nor drops it.
        QCOMPARE(recentList(), (QStringList{m_projectPath, path}));
        QCOMPARE(prompt.calls.size(), 1);
        // Both values go into one arg() call, so a percent sign in the path is not taken for a
        // placeholder. Only the start is compared, since a parse error goes on with its position.
        QVERIFY2(prompt.calls.first().startsWith(
                     QStringLiteral("critical|Korvel|The project %1 could not be opened.\n\n%2").arg(path, why.replace("@path", path))),
                 qPrintable(prompt.calls.first()));
    }

    // The recent list after opening @p: newest first, once, at most five,
    // compared as the paths are written.
    void recentListRules_data()
    {
        // Qt Test calls a _data function before init() has run for its rows, so the rows carry
        // placeholders: "@p" for the project file and "@f" for its folder.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("empty") << QStringList{} << "@p" << QStringList{"@p"};
        QTest::newRow("already first") << QStringList{"@p", "/a.tnx", "/b.tnx"} << "@p"
                                       << QStringList{"@p", "/a.tnx", "/b.tnx"};
        // The entry at index 3 is taken out and put in front: a, b and c move down by one, d keeps
        // the last place, and the length stays five.
        QTest::newRow("fourth to the front") << QStringList{"/a.tnx", "/b.tnx", "/c.tnx", "@p", "/d.tnx"} << "@p"
                                             << QStringList{"@p", "/a.tnx", "/b.tnx", "/c.tnx", "/d.tnx"};
        // Five entries and a new one make six, so the last, /e.tnx, falls off.
        QTest::newRow("a sixth drops the oldest")
            << QStringList{"/a.tnx", "/b.tnx", "/c.tnx", "/d.tnx", "/e.tnx"} << "@p"
            << QStringList{"@p", "/a.tnx", "/b.tnx", "/c.tnx", "/d.tnx"};
        // Both spellings name one file on disk, yet they differ as text, so neither replaces the
        // other.
        QTest::newRow("another spelling is another entry") << QStringList{"@p"} << "@f/./sample.tnx"
                                                           << QStringList{"@f/./sample.tnx", "@p"};
    }

    void recentListRules()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, opened);
        QFETCH(QStringList, after);
        // Takes the list by value, so the caller's rows keep their placeholders and can be filled
        // in again.
        const auto filled = [this](QStringList paths) {
            for (QString &path : paths)
                path.replace("@p", m_projectPath).replace("@f", m_folder);
            return paths;
        };
        PXSettings::instance()->setValue("recentProjectList", filled(before));
        PromptRecorder prompt;
        MainWindow window;
        QVERIFY(QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, filled({opened}).first())));
        QVERIFY(window.project());
        QCOMPARE(recentList(), filled(after));
        // The loop runs over the actions and not over the list, so it also checks that those past
        // the end are hidden. With two entries, actions 0 and 1 show and the rest do not.
        for (int i = 0; i < MainWindow::recentProjectCount; ++i) {
            QCOMPARE(window.recentProjectAction(i)->isVisible(), i < after.size());
            if (i < after.size())
                QCOMPARE(window.recentProjectAction(i)->text(), filled(after).at(i));
        }
    }

    // The Recent Projects submenu shows as many entries as the list has, and is
    // off while it is empty.
    void recentMenu_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::newRow("empty") << QStringList{};
        QTest::newRow("two") << QStringList{"/a.tnx", "/b.tnx"};
        QTest::newRow("five") << QStringList{"/a.tnx", "/b.tnx", "/c.tnx", "/d.tnx", "/e.tnx"};
    }

    void recentMenu()
    {
        QFETCH(QStringList, list);
        // Stored before the window is built: no project is opened here, so the window has to fill
        // the menu from the settings by itself.
        PXSettings::instance()->setValue("recentProjectList", list);
        MainWindow window;
        QMenu *menu = nullptr;
        for (QMenu *candidate : window.findChildren<QMenu *>())
            if (candidate->title() == QLatin1String("Recent Projects"))
                menu = candidate;
        // Stops the test here when no menu has that title, before the null pointer is used.
        QVERIFY(menu);
        QCOMPARE(menu->menuAction()->isEnabled(), !list.isEmpty());
        for (int i = 0; i < MainWindow::recentProjectCount; ++i) {
            QCOMPARE(window.recentProjectAction(i)->isVisible(), i < list.size());
            if (i < list.size())
                QCOMPARE(window.recentProjectAction(i)->text(), list.at(i));
        }
    }

    // The save question of a modified project on the way out: Cancel keeps it,
    // No restores the trashed sources and goes on, Yes saves and goes on.
    void saveQuestion_data()
    {
        // Four commands with three answers each make twelve rows. The answer travels as an int,
        // which spares registering the enum as a metatype, and is cast back in the test.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        for (const char *command : {"open", "close", "new", "exit"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, Cancel").arg(command))) << command << int(PXPrompt::Cancel);
            QTest::newRow(qPrintable(QStringLiteral("%1, No").arg(command))) << command << int(PXPrompt::No);
            QTest::newRow(qPrintable(QStringLiteral("%1, Yes").arg(command))) << command << int(PXPrompt::Yes);
        }
    }

    void saveQuestion()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        // A folder of its own keeps the second project apart from m_dir, whose contents are
        // checked below.
        QTemporaryDir other;
        const QString otherPath = copySampleProject(other);
        PromptRecorder prompt;
        MainWindow window;
        // Without this the window would be invisible from the start, and the check that only a
        // confirmed Exit hides it would mean nothing.
        window.show();
        open(window);
        // A command that changes nothing is enough: it moves the undo stack off its clean state,
        // which counts as a modified system. The stack takes ownership of the command.
        window.project()->system()->undoStack()->push(new QUndoCommand("edit"));
        writeFile(m_folder + "/Source/.trash/Ghost.c", "ghost\n");
        PXSettings::instance()->setValue("recentProjectList", QStringList{m_projectPath});
        prompt.answer = PXPrompt::Answer(answer);
        // Set for each row, though only the "new" rows ask for it.
        prompt.newProjectAnswer = PXNewProject{m_dir.path() + "/fresh/fresh.tnx", SAMPLE_RTOS_DIR};

        if (command == "open")
            QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, otherPath));
        else if (command == "close")
            window.action(MainWindow::CloseProject)->trigger();
        else if (command == "new")
            window.action(MainWindow::NewProject)->trigger();
        else
            window.action(MainWindow::Exit)->trigger();

        // The calls are filtered, not compared whole, because "new" also records its own dialog.
        // The size of 1 shows that the question is not put twice.
        QCOMPARE(prompt.calls.filter("question|Korvel|The system has been modified.\nDo you want to save your changes?").size(), 1);
        const bool cancelled = answer == PXPrompt::Cancel;
        // After an answer other than Cancel, "close" and "exit" leave no project while "open" and
        // "new" leave one in another folder. The null test in front covers the first two.
        QCOMPARE(window.project() && window.project()->projectDirectory() == m_folder, cancelled);
        // Cancel leaves the file in the trash, No moves it back to Source/Ghost/Ghost.c, and Yes
        // leaves it in neither place.
        QCOMPARE(QFile::exists(m_folder + "/Source/.trash/Ghost.c"), cancelled);
        QCOMPARE(QFile::exists(m_folder + "/Source/Ghost/Ghost.c"), answer == PXPrompt::No);
        QCOMPARE(window.isVisible(), cancelled || command != "exit");
        QCOMPARE(QFileInfo::exists(m_dir.path() + "/fresh"), !cancelled && command == "new");
        // Checked for Cancel only, since a successful "open" or "new" puts its own project into
        // the list.
        if (cancelled)
            QCOMPARE(recentList(), QStringList{m_projectPath});
    }

    // Save Project As: Source and Include copied, a relative RTOS folder rewritten
    // for the new place, the copy opened; the old folder keeps what it had.
    void saveAs()
    {
        // The sample names the RTOS folder in full. It is made relative here because only a
        // relative path has to change when the project moves to another depth.
        const QString rtosDir = QDir(m_folder).relativeFilePath(SAMPLE_RTOS_DIR);
        QByteArray system = readFile(m_folder + "/Configuration/sample.system");
        system.replace("rtosDir=\"" SAMPLE_RTOS_DIR "\"", "rtosDir=\"" + rtosDir.toUtf8() + "\"");
        writeFile(m_folder + "/Configuration/sample.system", system);
        writeFile(m_folder + "/Include/Nodes/node.h", "#define NODE 1\n");
        writeFile(m_folder + "/Source/.trash/Ghost.c", "ghost\n");
        writeFile(m_folder + "/Source/.clang-format", "BasedOnStyle: LLVM\n");
        // The link holds the bare text "gone.c", a name that does not exist beside it. A copy that
        // followed links would fail here or drop it.
        QVERIFY(QFile::link("gone.c", m_folder + "/Source/Board/dangling.c"));
        writeFile(m_folder + "/Output/Makefile", "all:\n");
        PromptRecorder prompt;
        MainWindow window;
        open(window);
        // Taken after the project is open, so the comparison at the end covers only what Save As
        // does to the file.
        const QByteArray oldSystem = readFile(m_folder + "/Configuration/sample.system");
        prompt.calls.clear();

        const QString copyFolder = m_dir.path() + "/deeper/copy";
        const QString copyPath = copyFolder + "/copy.tnx";
        prompt.saveAsAnswer = copyPath;
        window.action(MainWindow::SaveProjectAs)->trigger();

        QCOMPARE(prompt.calls.first(), "saveProjectAs|" + m_folder);
        QVERIFY(window.project());
        QCOMPARE(window.project()->projectDirectory(), copyFolder);
        QCOMPARE(window.windowTitle(), QStringLiteral("copy.tnx - Korvel-1.6.9.0"));
        QCOMPARE(recentList().first(), copyPath);
        // For example, with the RTOS in /opt/rtos, a project in /t/p says ../../opt/rtos, while a
        // copy in /t/deeper/copy has to say ../../../opt/rtos.
        const QString newRtosDir = QDir::cleanPath(QDir(copyFolder).relativeFilePath(SAMPLE_RTOS_DIR));
        QCOMPARE(window.project()->system()->rtosDirValue(), newRtosDir);
        QVERIFY(readFile(copyFolder + "/Configuration/copy.system").contains("rtosDir=\"" + newRtosDir.toUtf8() + "\""));
        QVERIFY(readFile(copyFolder + "/environment.mk").startsWith("RTOS_DIR=" + newRtosDir.toUtf8() + "\n"));
        QVERIFY(readFile(copyPath).contains("systemRelativePath=\"Configuration/copy.system\""));
        QCOMPARE(readFile(copyFolder + "/Source/Board/controller.c"), readFile(m_folder + "/Source/Board/controller.c"));
        QCOMPARE(readFile(copyFolder + "/Include/Nodes/node.h"), QByteArray("#define NODE 1\n"));
        // The user's dot-files and links come along, a dangling link too; the trash does not.
        QCOMPARE(readFile(copyFolder + "/Source/.clang-format"), QByteArray("BasedOnStyle: LLVM\n"));
        // symLinkTarget() resolves the relative text against the link's own folder. A target
        // inside the copy therefore shows that the link was not tied to the old project.
        QCOMPARE(QFileInfo(copyFolder + "/Source/Board/dangling.c").symLinkTarget(), copyFolder + "/Source/Board/gone.c");
        QVERIFY(!QFileInfo::exists(copyFolder + "/Source/.trash"));
        QVERIFY(!QFileInfo::exists(copyFolder + "/Output"));
        // The system description takes the copy's name, so sample.system must not lie beside
        // copy.system.
        QVERIFY(!QFileInfo::exists(copyFolder + "/Configuration/sample.system"));
        QCOMPARE(readFile(m_folder + "/Configuration/sample.system"), oldSystem);
        QVERIFY(QFileInfo::exists(m_projectPath));
    }

    // Save As refuses a folder that exists and a folder inside the project's
    // own, also when reached through a link; nothing is made and the project
    // keeps its place.
    void saveAsRefusals_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("refusal");
        const QString inside = "A copy of the project cannot lie inside the project's own folder.\nSelect another directory";
        // The folder "copy" does not exist yet, so it is its place inside the project that is
        // refused, not its presence.
        QTest::newRow("inside") << "@project/Source/copy/copy.tnx" << inside;
        // "alias" is a link to the project folder, made in the test. The target's text does not
        // begin with the project's path, so comparing strings would miss it; the link has to be
        // resolved.
        QTest::newRow("inside, through a link") << "@dir/alias/copy/copy.tnx" << inside;
        // Here the target's folder is the project folder itself, which exists, so the other
        // refusal applies.
        QTest::newRow("the project folder") << "@project/sample2.tnx" << "Directory already exists.\nSelect another directory";
        QTest::newRow("a folder that exists") << "@dir/taken/taken.tnx"
                                              << "Directory already exists.\nSelect another directory";
    }

    void saveAsRefusals()
    {
        QFETCH(QString, target);
        QFETCH(QString, refusal);
        QVERIFY(QFile::link(m_folder, m_dir.path() + "/alias"));
        QDir().mkpath(m_dir.path() + "/taken");
        target.replace("@project", m_folder).replace("@dir", m_dir.path());
        PromptRecorder prompt;
        MainWindow window;
        open(window);
        // Listed after opening, so files that opening may write are not blamed on the refused
        // command.
        const QStringList before = entries(m_dir.path());
        prompt.saveAsAnswer = target;
        window.action(MainWindow::SaveProjectAs)->trigger();
        QCOMPARE(prompt.calls, (QStringList{"saveProjectAs|" + m_folder, "critical|Korvel|" + refusal}));
        QCOMPARE(entries(m_dir.path()), before);
        QCOMPARE(window.project()->projectDirectory(), m_folder);
        QCOMPARE(window.project()->fileName(), QStringLiteral("sample.tnx"));
    }

    // A copy that cannot be made whole (here a file whose path in the copy would
    // be longer than the system allows) is told, and the project stays where it
    // was, unmodified and with its files as they were. What the copy made is
    // gone, so that the same name can be tried again; nothing else is touched.
    void saveAsIncompleteCopy()
    {
        QString deep = m_folder + "/Source";
        // Each round adds 101 characters, a slash and 100 letters, and the loop ends with a length
        // from 3798 to 3898. One more folder would leave too little room for the file name below.
        while (deep.size() + 2 * 101 < 4000)
            deep += "/" + QString(100, 'd');
        // Brings the whole path to 3990 characters, under Linux's limit of 4096. The name itself
        // gets 91 to 191 characters, under the limit of 255 for a single name.
        const QString file = deep + "/" + QString(3990 - deep.size() - 1, 'f');
        writeFile(file, "int deep;\n");
        QVERIFY(QFileInfo::exists(file));
        PromptRecorder prompt;
        MainWindow window;
        open(window);
        const QByteArray oldSystem = readFile(m_folder + "/Configuration/sample.system");
        const QStringList before = entries(m_dir.path());
        // This folder's path is 206 characters longer than m_dir's (1 + 200 + 5). If the project
        // folder added only 7, the file's path would grow from 3990 to 4189 and pass the limit.
        const QString copyFolder = m_dir.path() + "/" + QString(200, 't') + "/copy";
        prompt.saveAsAnswer = copyFolder + "/copy.tnx";
        window.action(MainWindow::SaveProjectAs)->trigger();

        QCOMPARE(prompt.calls.size(), 2);
        // The failed paths are thousands of characters long, so only the first 300 characters are
        // printed when the check fails.
        QVERIFY2(prompt.calls.last().startsWith("critical|Korvel|The copy in " + copyFolder
                                                + " is incomplete; these could not be made:\n" + copyFolder + "/Source/"),
                 qPrintable(prompt.calls.last().left(300)));
        QCOMPARE(window.project()->projectDirectory(), m_folder);
        QCOMPARE(window.project()->fileName(), QStringLiteral("sample.tnx"));
        QVERIFY(!window.project()->system()->isModified());
        QCOMPARE(window.windowTitle(), QStringLiteral("sample.tnx - Korvel-1.6.9.0"));
        QCOMPARE(recentList().first(), m_projectPath);
        QCOMPARE(readFile(m_folder + "/Configuration/sample.system"), oldSystem);
        // The equal lists also show that the long-named parent folder, made only for the copy, is
        // gone again.
        QCOMPARE(entries(m_dir.path()), before);

        // Removes the chain of deep folders from its top, and with it the file that could not be
        // copied. The recorder still holds the same target, which would be refused as existing if
        // anything of it had been left behind.
        QVERIFY(QDir(m_folder + "/Source/" + QString(100, 'd')).removeRecursively());
        prompt.calls.clear();
        window.action(MainWindow::SaveProjectAs)->trigger();
        QCOMPARE(prompt.calls, QStringList{"saveProjectAs|" + m_folder});
        QCOMPARE(window.project()->projectDirectory(), copyFolder);
    }

    // The copy holds Source and Include as the project does: links between them
    // and up to the project folder keep their text, and so point into the copy;
    // one to a file of the project that is not copied still leads to it. A name
    // that is not UTF-8 comes along, and so do a folder's permissions.
    void saveAsKeepsTheFoldersAsTheyAre()
    {
        const QByteArray folder = QFile::encodeName(m_folder);
        QVERIFY(QDir().mkpath(m_folder + "/Include"));
        QVERIFY(QFile::link("../Source/Board/sampler.c", m_folder + "/Include/sampler_link.c"));
        QVERIFY(QFile::link("../../Include", m_folder + "/Source/Board/inc_link"));
        // This link leads from Source back up to the folder that holds it: a copy that walked into
        // links would never end.
        QVERIFY(QFile::link("..", m_folder + "/Source/up"));
        // The copy's system description is called copy.system, so the same relative text would
        // lead nowhere there. This is the one link expected to change, into the full path of the
        // old file.
        QVERIFY(QFile::link("../../Configuration/sample.system", m_folder + "/Source/Board/system"));
        writeFile(m_folder + "/Source/Private/p.c", "int p;\n");
        // A mode that differs from the usual default for new folders, so it can be there in the
        // copy only if it was carried over.
        QVERIFY(::chmod(QFile::encodeName(m_folder + "/Source/Private").constData(), 0700) == 0);
        // The byte 0377 occurs in no valid UTF-8 text, so the name does not survive the way
        // through a QString. std::filesystem takes the bytes as they are, and the size check below
        // uses it for the same reason.
        std::filesystem::copy_file((folder + "/Source/Board/sampler.c").toStdString(),
                                   (folder + "/Source/bad\377.c").toStdString());
        PromptRecorder prompt;
        MainWindow window;
        open(window);
        const QString copyFolder = m_dir.path() + "/copy";
        prompt.saveAsAnswer = copyFolder + "/copy.tnx";
        window.action(MainWindow::SaveProjectAs)->trigger();

        QCOMPARE(prompt.calls, QStringList{"saveProjectAs|" + m_folder});
        QCOMPARE(window.project()->projectDirectory(), copyFolder);
        const QByteArray copy = QFile::encodeName(copyFolder);
        QCOMPARE(linkText(copy + "/Include/sampler_link.c"), QByteArray("../Source/Board/sampler.c"));
        QCOMPARE(linkText(copy + "/Source/Board/inc_link"), QByteArray("../../Include"));
        QCOMPARE(linkText(copy + "/Source/up"), QByteArray(".."));
        QCOMPARE(linkText(copy + "/Source/Board/system"), folder + "/Configuration/sample.system");
        QCOMPARE(std::filesystem::file_size((copy + "/Source/bad\377.c").toStdString()),
                 std::uintmax_t(QFileInfo(m_folder + "/Source/Board/sampler.c").size()));
        // The word struct is needed, because the function stat() hides the type of the same name.
        struct stat info;
        QVERIFY(::stat(QFile::encodeName(copyFolder + "/Source/Private").constData(), &info) == 0);
        // The mask drops the file type bits, which st_mode holds next to the permissions.
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
    }

    // A folder that cannot be read is named with its reason, where the
    // permission bits bind the superuser too, and the copy is taken away.
    void saveAsNamesAnUnreadableFolder()
    {
        writeFile(m_folder + "/Source/Closed/in.c", "int closed;\n");
        const QByteArray closed = QFile::encodeName(m_folder + "/Source/Closed");
        QVERIFY(::chmod(closed.constData(), 0) == 0);
        const QString copyFolder = m_dir.path() + "/copy";
        // The superuser reads a folder of mode 0 all the same, so the copy runs where the bits
        // count. The outcome comes back as text, since QVERIFY leaves by a bare return, which a
        // function returning a QString cannot have.
        const QString report = obeyingPermissionBits([this, copyFolder] {
            PromptRecorder prompt;
            PXProject project;
            if (!project.load(m_projectPath))
                return QStringLiteral("not loaded");
            prompt.calls.clear();
            const bool copied = ProjectCopy::saveAs(&project, copyFolder + "/copy.tnx");
            return QString(copied ? "copied" : "not copied") + "|" + prompt.calls.join('|');
        });
        // Put back before the comparisons: a failing QCOMPARE leaves the function at once, and
        // cleanup() could not empty a folder it may not read.
        QVERIFY(::chmod(closed.constData(), 0700) == 0);
        // The reason is built from strerror() and not written out, so the test holds under any
        // language of the system.
        QCOMPARE(report, "not copied|critical|Korvel|The copy in " + copyFolder
                             + " is incomplete; these could not be made:\n" + copyFolder
                             + "/Source/Closed: the folder cannot be read: " + QString::fromLocal8Bit(std::strerror(EACCES)));
        QVERIFY(!QFileInfo::exists(copyFolder));
    }

    // A copy that fails takes back only what it made: a folder of the copy that
    // another program moved away, a link to a folder elsewhere put in its place,
    // leads the taking back nowhere.
    void failedSaveAsTakesBackOnlyWhatItMade()
    {
        // The pipe makes the copy fail on purpose. Opening one to read would block until somebody
        // writes to it.
        QVERIFY(::mkfifo(QFile::encodeName(m_folder + "/Source/pipe").constData(), 0600) == 0);
        const QString victim = m_dir.path() + "/victim";
        // The same name as a file in Source/Board: a removal by path, going through the link that
        // replaces Board, would hit exactly this file.
        writeFile(victim + "/controller.c", "theirs\n");
        const QString copyFolder = m_dir.path() + "/copy";
        PromptRecorder prompt;
        MainWindow window;
        open(window);
        prompt.saveAsAnswer = copyFolder + "/copy.tnx";
        // The swap happens while the failure is being reported, after the files are copied and
        // before they are taken back. If the taking back came first, Board would be gone and the
        // rename would fail.
        prompt.whileAsked = [&](const QString &call) {
            if (!call.startsWith("critical|"))
                return;
            QVERIFY(QFile::rename(copyFolder + "/Source/Board", copyFolder + "/Source/Board.moved"));
            QVERIFY(QFile::link(victim, copyFolder + "/Source/Board"));
        };
        window.action(MainWindow::SaveProjectAs)->trigger();

        QCOMPARE(readFile(victim + "/controller.c"), QByteArray("theirs\n"));
        QCOMPARE(prompt.calls.size(), 2);
        QCOMPARE(prompt.calls.last(), "critical|Korvel|The copy in " + copyFolder
                                          + " is incomplete; these could not be made:\n" + copyFolder
                                          + "/Source/pipe: a pipe, which the copy does not read");
        QCOMPARE(window.project()->projectDirectory(), m_folder);
        // The moved folder keeps its three files, as the copy did not make anything under that
        // name, and Source stays because it is not empty. Board is now the link, listed without
        // the file behind it.
        QCOMPARE(entries(copyFolder), (QStringList{"Source", "Source/Board", "Source/Board.moved",
                                                   "Source/Board.moved/adc_isr.c", "Source/Board.moved/controller.c",
                                                   "Source/Board.moved/sampler.c"}));
    }

    // Project Settings: reloads only when the RTOS folder changed, then with
    // environment.mk naming the new folder; other edits mark the system modified.
    void projectSettingsUnchanged()
    {
        PromptRecorder prompt;
        MainWindow window;
        open(window);
        QPointer<PXProject> project = window.project();
        // The present folder given back as the answer, so the dialog is accepted without a change.
        // The list holds one answer only, which leaves none for the second opening.
        prompt.settingsAnswers = QStringList{project->system()->rtosDirValue()};
        window.action(MainWindow::ProjectSettings)->trigger();
        QCOMPARE(prompt.calls, QStringList{"settings"});
        QCOMPARE(window.project(), project.data());
        QVERIFY(!project->system()->isModified());
        // Cancelled: nothing either.
        window.action(MainWindow::ProjectSettings)->trigger();
        QCOMPARE(window.project(), project.data());
        QVERIFY(!project->system()->isModified());
    }

    // An edit apart from the RTOS folder becomes one undo command on the same project, with no
    // reload. The test goes both ways through it, from the sample's "1.0" to "2.5".
    void projectSettingsOtherEditMarksModified()
    {
        PromptRecorder prompt;
        MainWindow window;
        open(window);
        QPointer<PXProject> project = window.project();
        PXSystem *system = project->system();
        prompt.settingsEdit = [](PXSystem *edited) { edited->setValue("systemVersion", "2.5"); };
        window.action(MainWindow::ProjectSettings)->trigger();
        QCOMPARE(window.project(), project.data());
        QVERIFY(system->isModified());
        QCOMPARE(system->undoStack()->undoText(), QStringLiteral("change project settings"));
        system->undoStack()->undo();
        QCOMPARE(system->value("systemVersion"), QStringLiteral("1.0"));
        system->undoStack()->redo();
        QCOMPARE(system->value("systemVersion"), QStringLiteral("2.5"));
    }

    void projectSettingsNewRtosFolderReloads()
    {
        const QString otherRtos = m_dir.path() + "/rtos2";
        // A full copy, since the reload needs a folder that works as an RTOS installation, not
        // just another name.
        copyTree(SAMPLE_RTOS_DIR, otherRtos);
        PromptRecorder prompt;
        MainWindow window;
        open(window);
        // Written after the project is open, so the stale line can only be replaced by what the
        // settings command does.
        writeFile(m_folder + "/environment.mk", "RTOS_DIR=old\n");
        QPointer<PXProject> project = window.project();
        prompt.settingsAnswers = QStringList{otherRtos};
        QTest::ignoreMessage(QtWarningMsg, "rtosTopDir changed, reloading project");
        window.action(MainWindow::ProjectSettings)->trigger();
        // The reload deletes the old project and builds another, so pointers to the project or its
        // system taken before the command must not be used after it.
        QVERIFY(project.isNull());
        QVERIFY(window.project());
        QCOMPARE(window.project()->system()->rtosDirValue(), otherRtos);
        QVERIFY(!window.project()->system()->isModified());
        QVERIFY(readFile(m_folder + "/Configuration/sample.system").contains("rtosDir=\"" + otherRtos.toUtf8() + "\""));
        // The whole file is compared: for /t/rtos2 it reads RTOS_DIR=/t/rtos2, then
        // PROJECT_GEN=/t/rtos2/bin/Loomwright-posix32, then the project's file name.
        QCOMPARE(readFile(m_folder + "/environment.mk"),
                 "RTOS_DIR=" + otherRtos.toUtf8() + "\nPROJECT_GEN=" + otherRtos.toUtf8()
                     + "/bin/Loomwright-posix32\nPROJECT_NAME=sample.tnx\n");
        QCOMPARE(window.windowTitle(), QStringLiteral("sample.tnx - Korvel-1.6.9.0"));
    }

    // A save of the new folder that fails leaves environment.mk to write for
    // it: the next save that succeeds writes it, and the project is loaded again
    // against the new folder's meta-model.
    void projectSettingsRetriedAfterAFailedSaveReloads()
    {
        const QString otherRtos = m_dir.path() + "/rtos2";
        copyTree(SAMPLE_RTOS_DIR, otherRtos);
        PromptRecorder prompt;
        MainWindow window;
        open(window);
        QPointer<PXProject> project = window.project();
        const QString environment = m_folder + "/environment.mk";
        writeFile(environment, "RTOS_DIR=old\n");
        const QString positions = m_folder + "/Configuration/sample.system.application.map";
        QFile::remove(positions);
        // A folder where the file should go makes the write fail with EISDIR, for the superuser
        // too, which taking away write permission would not do.
        QVERIFY(QDir().mkdir(positions));
        const QByteArray systemBefore = readFile(m_folder + "/Configuration/sample.system");
        prompt.settingsAnswers = QStringList{otherRtos};
        QTest::ignoreMessage(QtWarningMsg, "rtosTopDir changed, reloading project");
        window.action(MainWindow::ProjectSettings)->trigger();
        QCOMPARE(prompt.calls, (QStringList{"settings", "critical|Korvel|Could not save " + positions + ":\n"
                                                            + QString::fromLocal8Bit(std::strerror(EISDIR))}));
        // After the failed save the old project stays open with the new folder in memory only: it
        // counts as modified, while the system description and environment.mk on the disk are as
        // before.
        QCOMPARE(window.project(), project.data());
        QVERIFY(project->system()->isModified());
        QCOMPARE(readFile(m_folder + "/Configuration/sample.system"), systemBefore);
        QCOMPARE(readFile(environment), QByteArray("RTOS_DIR=old\n"));

        // rmdir() removes only an empty folder, so this also checks that the failed save left
        // nothing inside.
        QVERIFY(QDir().rmdir(positions));
        // As a diagram page saves it.
        QVERIFY(project->system()->saveSystem(false));
        // The save was called on the project that is to be replaced, so the reload may come after
        // that call has returned. QTRY_VERIFY runs the event loop until the old project is deleted
        // or the time is up.
        QTRY_VERIFY(project.isNull());
        QVERIFY(window.project());
        QCOMPARE(window.project()->system()->rtosDirValue(), otherRtos);
        QVERIFY(!window.project()->system()->isModified());
        QVERIFY(readFile(m_folder + "/Configuration/sample.system").contains("rtosDir=\"" + otherRtos.toUtf8() + "\""));
        QVERIFY(readFile(environment).startsWith("RTOS_DIR=" + otherRtos.toUtf8() + "\n"));
    }

private:
    // Calls the slot by name through the meta-object. invokeMethod() tells only whether a slot
    // with that name and argument was found and called, not whether the project loaded, so the
    // project is checked separately.
    void open(MainWindow &window)
    {
        QVERIFY(QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, m_projectPath)));
        QVERIFY(window.project());
    }

    // One folder for the whole run: cleanup() deletes it from the disk, yet path() stays the same,
    // and the next test fills that path again.
    QTemporaryDir m_dir;
    QString m_projectPath;
    // The folder of m_projectPath without a trailing slash: /t/p for /t/p/sample.tnx. Tests append
    // "/..." to it.
    QString m_folder;
};

// The class with Q_OBJECT is declared in a .cpp, so moc's output has to be included here, after
// it; otherwise its meta-object would be missing at link time.
QTEST_MAIN(TestProjects)
#include "tst_Projects.moc"
