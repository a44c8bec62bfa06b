// The viewer as the program starts it: command-line files, the refusals in their order
// and with their texts as the boxes show them, projects by folder, a failed file that
// leaves nothing behind, closing with projects open, and help through the help viewer.
#include "FileMessage.h"
#include "LoadWaiting.h"
#include "PromptRecorder.h"
#include "model/Node.h"
#include "model/Project.h"
#include "model/Tracer.h"
#include "resources/VesprinResources.h"
#include "tracegen/SyntheticTrace.h"
#include "widgets/RecentList.h"
#include "widgets/TracerWindow.h"
#include "widgets/Viewer.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHelpEngineCore>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>

namespace {

QString fixture(const QString& path)
{
    return QString(FIXTURES_DIR "/traces/") + path;
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

class ViewerTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void commandLineFilesAreOpened();
    void refusalOrder_data();
    void refusalOrder();
    void sameIdInOneFolderIsRefused();
    void sameIdInTwoFoldersBothOpen();
    void failedFirstFileLeavesNoProject();
    void closingWithProjectsOpen();
    void closingTheWindowEndsQuietly_data();
    void closingTheWindowEndsQuietly();
    void helpCollectionHoldsThePages();
    void helpStartsTheViewerOnce();

private:
    std::unique_ptr<PromptRecorder> prompt;
    std::unique_ptr<Viewer> viewer;
    QTemporaryDir runtime;
};

void ViewerTests::initTestCase()
{
    initVesprinResources();
}

void ViewerTests::init()
{
    prompt = std::make_unique<PromptRecorder>();
    viewer = std::make_unique<Viewer>(*prompt, runtime.filePath("receiver"));
}

void ViewerTests::cleanup()
{
    viewer.reset();
}

// Relative paths resolve against the working folder; a refused file does not stop the
// files after it.
void ViewerTests::commandLineFilesAreOpened()
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(FIXTURES_DIR "/traces");
    const bool started = viewer->init({"Vesprin", "sample/node1.trace", "sample/absent.trace", "other/node1.trace"});
    QDir::setCurrent(previous);
    QVERIFY(started);
    QVERIFY(loadsFinish(*viewer->window()));
    QVERIFY(viewer->window()->isVisible());
    QCOMPARE(prompt->warnings,
             QStringList{aboutFile("Tracefile 'absent.trace' does not exist.", fixture("sample/absent.trace"))});
    const auto& projects = viewer->tracer().projects();
    QCOMPARE(projects.size(), 2);
    QVERIFY(projects.contains(folderOf(fixture("sample/node1.trace"))));
    QVERIFY(projects.contains(folderOf(fixture("other/node1.trace"))));
    QCOMPARE(projects.value(folderOf(fixture("other/node1.trace")))->nodeById(1)->source, FROM_CMDLINE);
    QCOMPARE(viewer->window()->projectsRoot()->childCount(), 2);
}

void ViewerTests::refusalOrder_data()
{
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("nodesAfter");
    QTest::newRow("missing") << QStringList() << "sample/absent.trace" << "Tracefile 'absent.trace' does not exist." << 0;
    QTest::newRow("empty") << QStringList() << "empty.trace" << "Tracefile 'empty.trace' is empty." << 0;
    // Already open is decided before reading: the broken file is never read again.
    QTest::newRow("already open, before reading") << QStringList{"clash/first.trace"} << "clash/first.trace"
                                                  << "Tracefile 'first.trace' is already open." << 1;
    QTest::newRow("malformed") << QStringList{"clash/first.trace"} << "clash/broken.trace"
                               << "Tracefile 'broken.trace' cannot be read:\nNo <hubs> tag found. Parsing stopped.\nLine: 4, column: 30" << 1;
    QTest::newRow("node ID in use, after reading") << QStringList{"clash/first.trace"} << "clash/second.trace"
        << "Tracefile 'second.trace' has ID:4 which is already in use in the current project." << 1;
}

void ViewerTests::refusalOrder()
{
    QFETCH(QStringList, opened);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(int, nodesAfter);
    QTemporaryDir scratch;
    QFile(scratch.filePath("empty.trace")).open(QIODevice::WriteOnly);
    const QString path = file == "empty.trace" ? scratch.filePath(file) : fixture(file);
    QVERIFY(viewer->init({"Vesprin"}));
    for (const QString& earlier : opened)
        viewer->window()->openNodeTracefile(fixture(earlier), FROM_TRACER);
    QVERIFY(prompt->warnings.isEmpty());
    viewer->window()->openNodeTracefile(path, FROM_TRACER);
    QCOMPARE(prompt->warnings, QStringList{aboutFile(message, path)});
    QVERIFY(prompt->criticals.isEmpty());
    const Project* project = viewer->tracer().projects().value(folderOf(path)).data();
    QCOMPARE(project ? project->nodes.size() : 0, nodesAfter);
    QCOMPARE(project ? project->treeItem->childCount() : 0, nodesAfter);
}

void ViewerTests::sameIdInOneFolderIsRefused()
{
    QVERIFY(viewer->init({"Vesprin", fixture("clash/first.trace"), fixture("clash/second.trace")}));
    QVERIFY(loadsFinish(*viewer->window()));
    QCOMPARE(prompt->warnings,
             QStringList{aboutFile("Tracefile 'second.trace' has ID:4 which is already in use in the current project.",
                                   fixture("clash/second.trace"))});
    const Project* project = viewer->tracer().projects().value(folderOf(fixture("clash/first.trace"))).data();
    QCOMPARE(project->nodes.size(), 1);
    QCOMPARE(project->nodeById(4)->fileName, QString("first.trace"));
}

void ViewerTests::sameIdInTwoFoldersBothOpen()
{
    QVERIFY(viewer->init({"Vesprin", fixture("sample/node1.trace"), fixture("other/node1.trace")}));
    QVERIFY(loadsFinish(*viewer->window()));
    QVERIFY(prompt->warnings.isEmpty());
    QCOMPARE(viewer->tracer().projects().size(), 2);
    for (const auto& project : viewer->tracer().projects())
        QCOMPARE(project->nodeById(1)->id, 1);
    QCOMPARE(viewer->window()->projectsRoot()->childCount(), 2);
}

void ViewerTests::failedFirstFileLeavesNoProject()
{
    QVERIFY(viewer->init({"Vesprin", fixture("clash/broken.trace")}));
    QVERIFY(loadsFinish(*viewer->window()));
    QCOMPARE(prompt->warnings.size(), 1);
    QVERIFY(viewer->tracer().projects().isEmpty());
    QCOMPARE(viewer->window()->projectsRoot()->childCount(), 0);
    // The folder opens anew with a good file.
    viewer->window()->openNodeTracefile(fixture("clash/first.trace"), FROM_TRACER);
    QCOMPARE(viewer->tracer().projects().size(), 1);
    QCOMPARE(viewer->window()->projectsRoot()->childCount(), 1);
}

void ViewerTests::closingWithProjectsOpen()
{
    QVERIFY(viewer->init({"Vesprin", fixture("sample/node1.trace"), fixture("sample/node2.trace")}));
    QPointer<TracerWindow> window = viewer->window();
    viewer.reset();
    QVERIFY(window.isNull());
}

void ViewerTests::closingTheWindowEndsQuietly_data()
{
    QTest::addColumn<int>("nodes");
    QTest::newRow("three nodes") << 3;
    QTest::newRow("four nodes") << 4;
}

// The user closes the main window of a view of several nodes that share packets: the
// program ends without aligning again, without a box, and keeps its settings. A box runs
// its own event loop, as the recorder does here, which would carry out any deletion left
// pending by the close.
void ViewerTests::closingTheWindowEndsQuietly()
{
    QFETCH(int, nodes);
    QSettings("Morvane", "Vesprin").clear();
    QTemporaryDir folder;
    const QStringList paths = SyntheticTrace::writeProject(folder.path(), nodes, 3000);
    QCOMPARE(paths.size(), nodes);
    QVERIFY(viewer->init(QStringList{"Vesprin"} + paths));
    QVERIFY(loadsFinish(*viewer->window()));
    QCOMPARE(prompt->informations.size(), 1);
    prompt->boxEventLoop = [] { QTest::qWait(20); };
    viewer->window()->resize(viewer->window()->width() + 20, 440);
    const QSize size = viewer->window()->size();
    QVERIFY(viewer->window()->close());
    viewer.reset();
    QCOMPARE(prompt->informations.size(), 1);
    QVERIFY(prompt->warnings.isEmpty());
    const QSettings settings("Morvane", "Vesprin");
    QCOMPARE(settings.value("application/main_window/width").toString(), QString::number(size.width()));
    QCOMPARE(settings.value("application/main_window/height").toString(), QString("440"));
    QCOMPARE(settings.value("application/recent_nodes/size").toInt(), nodes);
}

void ViewerTests::helpCollectionHoldsThePages()
{
    const QString collection = QCoreApplication::applicationDirPath() + "/../share/doc/Vesprin.qhc";
    QVERIFY2(QFileInfo::exists(collection), qPrintable(collection));
    QTemporaryDir copy;
    const QString copied = copy.filePath("Vesprin.qhc");
    QVERIFY(QFile::copy(collection, copied));
    QVERIFY(QFile::copy(QFileInfo(collection).absolutePath() + "/Vesprin.qch", copy.filePath("Vesprin.qch")));
    QHelpEngineCore engine(copied);
    QVERIFY(engine.setupData());
    QCOMPARE(engine.registeredDocumentations(), QStringList{"morvane.oskarel"});
    const QByteArray index = engine.fileData(QUrl("qthelp://morvane.oskarel/oskarel/index.html"));
    QVERIFY(index.contains("<h1>Vesprin</h1>"));
    for (const char* page : {"opening.html", "window.html", "properties.html", "settings.html"})
        QVERIFY(!engine.fileData(QUrl(QString("qthelp://morvane.oskarel/oskarel/") + page)).isEmpty());
}

// A stand-in help viewer on the search path records its arguments and the commands it
// reads; the second request starts no second one.
void ViewerTests::helpStartsTheViewerOnce()
{
    QTemporaryDir bin;
    const QString log = bin.filePath("started");
    const QString commands = bin.filePath("commands");
    const QString script = bin.filePath("assistant");
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString("#!/bin/sh\nfor argument in \"$@\"; do echo \"$argument\" >> '%1'; done\n"
                           "echo --- >> '%1'\nexec cat > '%2'\n")
                       .arg(log, commands)
                       .toUtf8());
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    QVERIFY(viewer->init({"Vesprin"}));
    viewer->window()->action(TracerWindow::HelpContents)->trigger();
    viewer->window()->action(TracerWindow::HelpContents)->trigger();
    qputenv("PATH", path);
    QVERIFY(prompt->criticals.isEmpty());
    const QByteArray command = "setSource qthelp://morvane.oskarel/oskarel/index.html\n";
    const auto read = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTRY_COMPARE(read(commands), command + command);
    const QString collection =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/doc/Vesprin.qhc");
    const QStringList arguments = QString::fromUtf8(read(log)).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(arguments.size(), 4);
    QCOMPARE(arguments[0], QString("-collectionFile"));
    QCOMPARE(QDir::cleanPath(arguments[1]), collection);
    QCOMPARE(arguments[2], QString("-enableRemoteControl"));
    QCOMPARE(arguments[3], QString("---"));
}

QTEST_MAIN(ViewerTests)
#include "ViewerTests.moc"
