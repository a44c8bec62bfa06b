// The recent trace files and projects: most recent first, moved up when used again,
// bounded by their maximums, kept in the settings store, and filled by the main window
// from successful opens only.
#include "LoadWaiting.h"
#include "PromptRecorder.h"
#include "TraceTestSupport.h"
#include "model/Tracer.h"
#include "resources/VesprinResources.h"
#include "widgets/RecentList.h"
#include "widgets/TracerWindow.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

// The settings array for the lists built here. The main window's node list has to use the same
// one, because opensFillBothLists() compares that list with what stored() reads from this array.
const char* const array = "application/recent_nodes";

// Reads the entries straight from the settings store, without RecentList, so a test can tell what
// was persisted from what a list merely holds in memory. An array that was never written has size
// 0 and gives an empty list.
QStringList stored()
{
    QSettings settings("Morvane", "Vesprin");
    QStringList texts;
    const int size = settings.beginReadArray(array);
    for (int index = 0; index < size; ++index) {
        settings.setArrayIndex(index);
        texts << settings.value("node").toString();
    }
    settings.endArray();
    return texts;
}

} // namespace

class RecentListTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void adding_data();
    void adding();
    void loweringTheMaximumPersists();
    void keptBetweenRuns();
    void opensFillBothLists();
    void failedOpenAddsNothing();
    void projectsMaximumLeavesTheNodes();
    void entryOpensItsFile();

private:
    // Callers declare the menu before the list, so the list is destroyed first and its menu
    // pointer stays valid for its whole life.
    RecentList list(QMenu& menu) { return RecentList(&menu, &owner, array, "node", QIcon()); }

    // Handed to every list made by list(). As a member it outlives the lists, which are local to
    // the test functions.
    QObject owner;
};

void RecentListTests::initTestCase()
{
    initVesprinResources();
}

// Qt Test calls this before each test function and each data row, so no case finds entries or
// maximums stored by an earlier one.
void RecentListTests::init()
{
    QSettings("Morvane", "Vesprin").clear();
}

void RecentListTests::adding_data()
{
    // The texts in the order they are added, the maximum given to every add(), and the texts
    // expected afterwards from top to bottom.
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QStringList>("menu");
    QTest::newRow("newest first") << QStringList{"a", "b"} << 5 << QStringList{"b", "a"};
    QTest::newRow("top stays") << QStringList{"a", "b", "b"} << 5 << QStringList{"b", "a"};
    // After a, b, c the list is c, b, a; the second a is lifted from the bottom to the top, which
    // leaves a, c, b and no duplicate.
    QTest::newRow("bottom moves to top") << QStringList{"a", "b", "c", "a"} << 5 << QStringList{"a", "c", "b"};
    QTest::newRow("sixth drops the bottom") << QStringList{"1", "2", "3", "4", "5", "6"} << 5
                                            << QStringList{"6", "5", "4", "3", "2"};
    // Neither letter case nor a doubled slash is normalised, so three spellings stay three
    // entries.
    QTest::newRow("paths compared exactly") << QStringList{"/t/A.trace", "/t/a.trace", "/t//a.trace"} << 5
                                            << QStringList{"/t//a.trace", "/t/a.trace", "/t/A.trace"};
    // 0 is a real limit and does not mean unlimited.
    QTest::newRow("maximum 0 stays empty") << QStringList{"a", "b"} << 0 << QStringList{};
}

void RecentListTests::adding()
{
    QFETCH(QStringList, added);
    QFETCH(int, maximum);
    QFETCH(QStringList, menu);
    QMenu shown;
    RecentList recent = list(shown);
    for (const QString& text : added)
        recent.add(text, maximum);
    QCOMPARE(recent.texts(), menu);
}

void RecentListTests::loweringTheMaximumPersists()
{
    QMenu shown;
    RecentList recent = list(shown);
    for (const char* text : {"1", "2", "3", "4", "5"})
        recent.add(text, 5);
    // Cuts 5, 4, 3, 2, 1 down to 5, 4 and has to write the result itself, since no save() follows
    // before stored() is checked.
    recent.reload(2);
    QCOMPARE(recent.texts(), (QStringList{"5", "4"}));
    QCOMPARE(stored(), (QStringList{"5", "4"}));
    // Raising the maximum again must not bring the dropped entries back.
    recent.reload(5);
    QCOMPARE(recent.texts(), (QStringList{"5", "4"}));
}

void RecentListTests::keptBetweenRuns()
{
    {
        QMenu shown;
        RecentList recent = list(shown);
        for (const char* text : {"a", "b", "c"})
            recent.add(text, 5);
        recent.save();
    }
    QMenu again;
    RecentList recent = list(again);
    // The first list and its menu are gone, so the entries can only come from the store. The
    // smaller maximum applies while loading: of c, b, a only the top two remain.
    recent.load(2);
    QCOMPARE(recent.texts(), (QStringList{"c", "b"}));
}

void RecentListTests::opensFillBothLists()
{
    PromptRecorder prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    TraceFiles files;
    const QString a = files.write(traceWithEvents(eventAt(0, 10, 1, 1)), "a.trace");
    // The same trace with id 5 rewritten to 6, so the two files do not describe a node with the
    // same id.
    const QString b = files.write(traceWithEvents(eventAt(0, 10, 1, 1)).replace("id=\"5\"", "id=\"6\""), "b.trace");
    {
        TracerWindow window(tracer, prompt, nullptr);
        window.openNodeTracefile(a, FROM_TRACER);
        window.openNodeTracefile(b, FROM_TRACER);
        QCOMPARE(window.recentNodes().texts(), (QStringList{b, a}));
        // Both files lie in one folder, so two opens leave a single project entry.
        QCOMPARE(window.recentProjects().texts(), QStringList{QFileInfo(a).absolutePath()});
        // values() returns a separate list, so removeProject() can change the tracer's container
        // during the loop.
        for (const auto& project : tracer.projects().values())
            tracer.removeProject(project.data());
    }
    // Read after the window is destroyed, by which time its list must have reached the store.
    QCOMPARE(stored(), (QStringList{b, a}));
}

void RecentListTests::failedOpenAddsNothing()
{
    PromptRecorder prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    TracerWindow window(tracer, prompt, nullptr);
    window.openNodeTracefile(QDir::temp().filePath("no-such-file.trace"), FROM_TRACER);
    QVERIFY(window.recentNodes().texts().isEmpty());
    QVERIFY(window.recentProjects().texts().isEmpty());
}

void RecentListTests::projectsMaximumLeavesTheNodes()
{
    PromptRecorder prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    TracerWindow window(tracer, prompt, nullptr);
    // The node list takes the whole path and the project list only its folder, so "/z/3.trace" is
    // entered there as "/z".
    for (const char* text : {"/x/1.trace", "/y/2.trace", "/z/3.trace"})
        window.addToRecentLists(text);
    QSettings("Morvane", "Vesprin").setValue("settings/recent_projects_max_count", 1);
    tracer.notifySettingsUpdated({"recent_projects_max_count"});
    QCOMPARE(window.recentProjects().texts(), QStringList{"/z"});
    QCOMPARE(window.recentNodes().texts(), (QStringList{"/z/3.trace", "/y/2.trace", "/x/1.trace"}));
    // Storing a maximum trims nothing by itself; the list is cut only when a notification names
    // its key.
    QSettings("Morvane", "Vesprin").setValue("settings/recent_nodes_max_count", 2);
    tracer.notifySettingsUpdated({"Recent_nodes_max_count"}); // keys are compared exactly
    QCOMPARE(window.recentNodes().texts().size(), 3);
    tracer.notifySettingsUpdated({"recent_nodes_max_count"});
    QCOMPARE(window.recentNodes().texts(), (QStringList{"/z/3.trace", "/y/2.trace"}));
}

void RecentListTests::entryOpensItsFile()
{
    PromptRecorder prompt;
    Tracer tracer(prompt);
    tracer.buildTables();
    TraceFiles files;
    const QString path = files.write(traceWithEvents(eventAt(0, 10, 1, 1)), "a.trace");
    TracerWindow window(tracer, prompt, nullptr);
    window.addToRecentLists(path);
    // The project is counted only after loadsFinish(), as the load may still be running when
    // trigger() returns.
    window.action(TracerWindow::RecentNodes)->menu()->actions().first()->trigger();
    QVERIFY(loadsFinish(window));
    QCOMPARE(tracer.projects().size(), 1);
    // A project entry loads nothing directly: it asks for a file, with the dialog starting in the
    // project's folder.
    window.action(TracerWindow::RecentProjects)->menu()->actions().first()->trigger();
    QCOMPARE(prompt.fileDialogs.size(), 1);
    QCOMPARE(prompt.fileDialogs.first().at(1), QFileInfo(path).absolutePath());
    for (const auto& project : tracer.projects().values())
        tracer.removeProject(project.data());
}

QTEST_MAIN(RecentListTests)
#include "RecentListTests.moc"
