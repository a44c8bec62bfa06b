// Opening files: the page chosen by suffix, one page per canonical path, the null
// cases, closing a file's page, and handing other files to the desktop.
#include "WorkbenchTestSupport.h"

#include "workbench/MainWindow.h"
#include "workbench/PlainSourcePage.h"
#include "PromptRecorder.h"
#include "workbench/ReadOnly.h"
#include "workbench/TabDockWidget.h"
#include "project/PXProject.h"
#include "project/PXWorkbench.h"

#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>
#include <QtTest>

// Stands in for the desktop's default application.
class DesktopRecorder : public QObject
{
    Q_OBJECT
public:
    // Paths in the order they arrived. The tests compare the whole list, so a second hand-off of
    // the same file fails them too.
    QStringList opened;

    // The handler holds for the whole process and is called by slot name, so open() must stay a
    // slot that takes a QUrl. While it is set, no file URL starts a real application.
    DesktopRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The handler outlives a test unless it is taken back here; a later file URL must not be sent
    // to a destroyed recorder.
    ~DesktopRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

public slots:
    void open(const QUrl &url) { opened << url.toLocalFile(); }
};

namespace {

// A page factory that declines every file, so a suffix can have a factory and still get no page.
MainWindowPage *noPage(MainWindow *, PXProject *, const QString &, const QString &)
{
    return nullptr;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so every
// case starts with a fresh project copy and a new window. The paths come from file(), and the
// results are read from three places: the window's pages, the recorded questions and the recorded
// hand-offs.
class OpenFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Canonical, so that paths built from it compare equal to canonicalFilePath() even when the
    // temporary folder is itself reached through a link.
    QString m_folder;
    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<DesktopRecorder> m_desktop;
    // Declared after the recorders, so it is destroyed before them, the same order that cleanup()
    // keeps.
    std::unique_ptr<MainWindow> m_window;

    // Joins the text only. Links and ".." stay as spelled, which the tests of other spellings rely
    // on.
    QString file(const QString &relative) const { return m_folder + QLatin1Char('/') + relative; }

private slots:
    void init()
    {
        clearSettings();
        // Both recorders exist before the window does, so whatever it asks or hands over while the
        // project opens is caught as well.
        m_prompt = std::make_unique<PromptRecorder>();
        m_desktop = std::make_unique<DesktopRecorder>();
        const QString project = copySampleProject(m_dir);
        m_folder = QFileInfo(project).canonicalPath();
        // One file for each kind of suffix that the tables need. The names node1.adb and node1.ADB
        // are two separate files only on a case-sensitive file system.
        for (const char *name : {"Makefile", "Configuration/node1.system", "Source/node1/node1.adb",
                                 "Include/defs.h", "Source/node1/node1.ADB", "environment.mk", "notes.txt"})
            writeFile(file(QLatin1String(name)), "text\n");
        // A second way to the same sources: linked/Board/controller.c and
        // Source/Board/controller.c have one canonical path.
        QVERIFY(QFile::link(file("Source"), file("linked")));
        m_window = std::make_unique<MainWindow>();
        // Within one thread the call runs at once, so project() can be checked next. The returned
        // true says only that the method was found and called, not that the project opened.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "openProject", Q_ARG(QString, project)));
        QVERIFY(m_window->project());
        // Drops anything asked during the opening, so each test counts only its own questions.
        m_prompt->calls.clear();
    }
    void cleanup()
    {
        // The window goes first, while the recorders can still catch what its end might ask or
        // open.
        m_window.reset();
        m_desktop.reset();
        m_prompt.reset();
        // m_dir is shared by all tests. If the old copy stayed, the next init() would fail at the
        // link, because QFile::link does not replace an existing name.
        QDir(m_dir.path()).removeRecursively();
    }

    void suffixTable_data()
    {
        QTest::addColumn<QString>("relative");
        // The exact class name of the expected page, or "desktop" where no page is expected.
        QTest::addColumn<QString>("page");
        QTest::newRow("no suffix") << "Makefile" << "ReadOnly";
        QTest::newRow("system") << "Configuration/node1.system" << "ReadOnly";
        // Opened as a file, the project file is just shown read-only; openProject is what loads
        // it.
        QTest::newRow("project") << "sample.tnx" << "ReadOnly";
        QTest::newRow("txt") << "notes.txt" << "ReadOnly";
        QTest::newRow("adb") << "Source/node1/node1.adb" << "PlainSourcePage";
        QTest::newRow("h") << "Include/defs.h" << "PlainSourcePage";
        QTest::newRow("c") << "Source/Board/controller.c" << "PlainSourcePage";
        // Suffixes are matched to pages by case: node1.adb gets a page, node1.ADB does not.
        QTest::newRow("upper-case suffix") << "Source/node1/node1.ADB" << "desktop";
        QTest::newRow("mk") << "environment.mk" << "desktop";
    }

    // A file gets either a page or a hand-off, and each branch also checks that the other did not
    // happen.
    void suffixTable()
    {
        QFETCH(QString, relative);
        QFETCH(QString, page);
        MainWindowPage *opened = m_window->openFile(file(relative), true, QString());
        if (page == QLatin1String("desktop")) {
            // QCOMPARE needs both sides to have the same type, hence the cast of nullptr.
            QCOMPARE(opened, static_cast<MainWindowPage *>(nullptr));
            QCOMPARE(m_desktop->opened, QStringList{file(relative)});
            QVERIFY(m_prompt->calls.isEmpty());
            QVERIFY(!m_window->filePage(file(relative)));
        } else {
            QVERIFY(opened);
            // Compares the object's own class, so a page of a derived class would not pass as it
            // would with qobject_cast.
            QCOMPARE(QLatin1String(opened->metaObject()->className()), page);
            QCOMPARE(m_window->filePage(file(relative)), opened);
            QCOMPARE(opened->windowTitle(), QFileInfo(relative).fileName());
            QCOMPARE(m_window->currentPage(), opened);
            QVERIFY(m_window->action(MainWindow::Close)->isEnabled());
            QVERIFY(m_desktop->opened.isEmpty());
        }
    }

    void onePagePerCanonicalPath()
    {
        const QString direct = file("Source/Board/controller.c");
        MainWindowPage *page = m_window->openFile(direct, true, QString());
        QVERIFY(page);
        MainWindowPage *other = m_window->openFile(file("notes.txt"), true, QString());
        // With another page in front, the next calls can show whether activate changes the current
        // tab.
        QCOMPARE(m_window->currentPage(), other);

        // Another spelling, with activate false: the same page, the current tab stays.
        QCOMPARE(m_window->openFile(file("Source/Board/../Board/controller.c"), false, QString()), page);
        QCOMPARE(m_window->currentPage(), other);
        // Through a symbolically linked folder, with activate true: the same page, now current.
        QCOMPARE(m_window->openFile(file("linked/Board/controller.c"), true, QString()), page);
        QCOMPARE(m_window->currentPage(), page);
        // Four calls to openFile for two files have made two tabs.
        QCOMPARE(m_window->pageTabs()->count(), 2);

        // Once closed, the file opens in a new page.
        QVERIFY(page->close());
        QVERIFY(!m_window->filePage(direct));
        // The old pointer may dangle by now, and a new page could get the same address, so only a
        // non-null result is checked.
        QVERIFY(m_window->openFile(direct, true, QString()));
        // These are notes.txt and the new page: closing took one tab away and opening added one.
        QCOMPARE(m_window->pageTabs()->count(), 2);
    }

    void nullCases_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("folder") << "Source";
        QTest::newRow("missing file") << "Source/none.c";
        QTest::newRow("empty path") << "";
    }

    // A path that names no existing file ends quietly: no page, no question and no hand-off, not
    // even for a folder, which a desktop could show.
    void nullCases()
    {
        QFETCH(QString, relative);
        const int pages = m_window->pageTabs()->count();
        // file("") would give the project folder with a trailing slash and repeat the folder case,
        // so the empty row passes a null string instead.
        const QString path = relative.isEmpty() ? QString() : file(relative);
        QCOMPARE(m_window->openFile(path, true, QString()), static_cast<MainWindowPage *>(nullptr));
        QCOMPARE(m_window->pageTabs()->count(), pages);
        QVERIFY(m_desktop->opened.isEmpty());
        QVERIFY(m_prompt->calls.isEmpty());
    }

    void aFactoryWithoutPageRegistersNothing()
    {
        // Replaces the factory behind the ReadOnly page that suffixTable() expects for txt. The
        // suffix is given without its dot.
        m_window->setPageFactory(QStringLiteral("txt"), noPage);
        QCOMPARE(m_window->openFile(file("notes.txt"), true, QString()), static_cast<MainWindowPage *>(nullptr));
        QVERIFY(!m_window->filePage(file("notes.txt")));
        // A factory that returns null is not the same as having no factory: environment.mk goes to
        // the desktop, but this file does not.
        QVERIFY(m_desktop->opened.isEmpty());
    }

    // A file without a page goes to the desktop by itself only when it lies in the
    // project folder and cannot start a program; otherwise the user is asked first.
    void desktopHandOff_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("executable");
        // Set even in rows that expect no question. In "inside" it is No, so an unexpected
        // question would also stop the hand-off and fail the row twice.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("handed");
        QTest::newRow("inside") << "inside" << "notes.mk" << false << int(PXPrompt::No) << false << true;
        QTest::newRow("inside, executable, yes") << "inside" << "run.sh" << true << int(PXPrompt::Yes) << true << true;
        QTest::newRow("inside, executable, no") << "inside" << "run.sh" << true << int(PXPrompt::No) << true << false;
        // The suffix is enough to be asked, without the execute bit.
        QTest::newRow("inside, a script, yes") << "inside" << "run.sh" << false << int(PXPrompt::Yes) << true << true;
        QTest::newRow("outside, yes") << "outside" << "notes.mk" << false << int(PXPrompt::Yes) << true << true;
        QTest::newRow("outside, cancel") << "outside" << "notes.mk" << false << int(PXPrompt::Cancel) << true << false;
        // By its spelling this path lies in the project folder, but its canonical path does not,
        // and that one decides.
        QTest::newRow("through a link out of the folder") << "link" << "notes.mk" << false << int(PXPrompt::No) << true
                                                          << false;
        // Without a project there is no folder to lie in, so even a harmless file is asked for.
        QTest::newRow("no project") << "no project" << "notes.mk" << false << int(PXPrompt::No) << true << false;
    }

    void desktopHandOff()
    {
        QFETCH(QString, location);
        QFETCH(QString, name);
        QFETCH(bool, executable);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, handed);
        QTemporaryDir outside;
        QString path = file("tools/" + name);
        // Applies to "outside", "link" and "no project" alike; the last two differ only in the
        // steps below.
        if (location != QLatin1String("inside"))
            path = outside.path() + QLatin1Char('/') + name;
        writeFile(path, "text\n");
        if (executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        // path is where the file lies, opened is the spelling given to the window. They differ
        // only in the link row.
        QString opened = path;
        if (location == QLatin1String("link")) {
            QVERIFY(QFile::link(outside.path(), file("outside")));
            opened = file("outside/" + name);
        }
        if (location == QLatin1String("no project"))
            QVERIFY(QMetaObject::invokeMethod(m_window.get(), "closeProject"));
        m_prompt->answer = PXPrompt::Answer(answer);

        // Null in every row, handed over or not: the result tells only about a page.
        QCOMPARE(m_window->openFile(opened, true, QString()), static_cast<MainWindowPage *>(nullptr));
        QCOMPARE(m_prompt->calls.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY(m_prompt->calls.first().startsWith(QStringLiteral("question|Korvel|Korvel has no page for ")));
        // The desktop gets the canonical path, which may differ from path when the temporary
        // folder is reached through a link.
        QCOMPARE(m_desktop->opened, handed ? QStringList{QFileInfo(path).canonicalFilePath()} : QStringList());
    }

    // Inside the project and without mode bits, a file that the desktop would run
    // (a desktop entry starts any command) waits for the user all the same; one
    // that it would only show does not.
    void programFilesAreAskedFor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("asked");
        const QByteArray text("text\n");
        QTest::newRow("desktop entry") << "tool.desktop" << QByteArray("[Desktop Entry]\nExec=xterm\n") << true;
        // The content is plain text, so the name alone must cause the question. SETUP.EXE and
        // Tool.AppImage show that case is ignored here, unlike in the choice of a page.
        for (const char *name : {"setup.exe", "SETUP.EXE", "install.bat", "install.cmd", "install.com", "setup.msi",
                                 "tool.jar", "Tool.AppImage", "build.sh", "build.bash", "gen.py", "gen.pl", "gen.rb"})
            QTest::newRow(name) << name << text << true;
        QTest::newRow("#! of an unknown suffix") << "make.tool" << QByteArray("#!/usr/bin/env python3\n") << true;
        // The literal is split because E is a hexadecimal digit and would otherwise be read as
        // part of the \x7f escape.
        QTest::newRow("ELF") << "firmware.out" << QByteArray("\x7f" "ELF\x02\x01\x01") << true;
        QTest::newRow("DOS/Windows executable") << "setup.dat" << QByteArray("MZ\x90\x00") << true;
        QTest::newRow("make include") << "rules.mk" << text << false;
        QTest::newRow("picture") << "board.png" << QByteArray("\x89PNG\r\n") << false;
        QTest::newRow("empty file") << "empty.dat" << QByteArray() << false;
        // Only the last suffix counts, here log.
        QTest::newRow("a program's name inside a data file") << "setup.exe.log" << text << false;
    }

    void programFilesAreAskedFor()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, asked);
        const QString path = file("tools/" + name);
        writeFile(path, content);
        // The execute bit would be a reason to ask by itself and hide what the name or content
        // does.
        QVERIFY(!QFileInfo(path).isExecutable());
        // With No, a file that is asked for stays unopened, so the hand-off expected below is the
        // exact opposite of asked.
        m_prompt->answer = PXPrompt::No;

        QCOMPARE(m_window->openFile(path, true, QString()), static_cast<MainWindowPage *>(nullptr));
        QCOMPARE(m_prompt->calls,
                 asked ? QStringList{"question|Korvel|Korvel has no page for " + QFileInfo(path).canonicalFilePath()
                                     + ".\nOpen it with the desktop's default application?"}
                       : QStringList());
        QCOMPARE(m_desktop->opened, asked ? QStringList() : QStringList{QFileInfo(path).canonicalFilePath()});
    }

    void closeFilePageSavesAndClosesWhateverTheSpelling()
    {
        const QString path = file("Source/Board/controller.c");
        auto *page = qobject_cast<PlainSourcePage *>(m_window->openFile(path, true, QString()));
        QVERIFY(page);
        // The insertion replaces the selected text, so the saved file must hold this one line and
        // nothing else. It counts as a user's edit and marks the page modified, which setPlainText
        // would not.
        page->editor()->selectAll();
        page->editor()->insertPlainText(QStringLiteral("int saved;\n"));
        QPointer<MainWindowPage> watched(page);
        m_window->closeFilePage(file("linked/Board/../Board/controller.c"));
        QVERIFY(!m_window->filePage(path));
        QCOMPARE(m_window->pageTabs()->indexOf(page), -1);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("int saved;\n"));
        // closeFilePage saves without asking, whereas close() on a modified page asks first.
        QVERIFY(m_prompt->calls.isEmpty());

        // Nothing open under a path: nothing happens.
        m_window->closeFilePage(file("notes.txt"));
        m_window->closeFilePage(QString());
    }

    // What the model asks of the window reaches openFile, closeFilePage and the Properties dock.
    void theModelReachesTheWindow()
    {
        PXWorkbench *workbench = PXWorkbench::instance();
        QVERIFY(workbench);
        const QString path = file("Source/Board/controller.c");
        // The stand-in source page has no code editor to hand over; the source
        // editor's own page has (its tests show it).
        QPlainTextEdit *editor = workbench->openFile(path, true, QStringLiteral("Board"));
        QVERIFY(m_window->filePage(path));
        // Both sides are null for this page; the comparison still ties the returned editor to the
        // page's own.
        QCOMPARE(editor, qobject_cast<MainWindowFilePage *>(m_window->filePage(path))->sourceEditor());
        QCOMPARE(workbench->openFile(file("environment.mk"), true, QString()), static_cast<QPlainTextEdit *>(nullptr));
        workbench->closeFilePage(path);
        QVERIFY(!m_window->filePage(path));
        TabDockWidget *properties = m_window->dock(MainWindow::PropertiesDock);
        workbench->showPropertiesDock();
        // isVisibleTo does not need the window itself to be on screen, as isVisible would.
        QVERIFY(properties->isVisibleTo(m_window.get()));
        // Ends the window early to show that instance() is null without it. The reset in cleanup()
        // then finds nothing to do.
        m_window.reset();
        QCOMPARE(PXWorkbench::instance(), static_cast<PXWorkbench *>(nullptr));
    }
};

QTEST_MAIN(OpenFileTest)
#include "tst_OpenFile.moc"
