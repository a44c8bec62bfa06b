// The trace viewer core: opening trace files into projects by folder, its refusals
// and their order, settings, the current item and the help viewer.
#include "FileMessage.h"
#include "MessageRecorder.h"
#include "TraceTestSupport.h"
#include "model/Hub.h"
#include "model/Node.h"
#include "model/PacketRoute.h"
#include "model/Project.h"
#include "tracegen/SyntheticTrace.h"
#include "model/Task.h"
#include "model/Tracer.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>

namespace {

// The path is relative to the traces folder. FIXTURES_DIR must be a macro that expands to a string
// literal, because it is joined to "/traces/" by literal concatenation at compile time.
QString fixture(const QString& path)
{
    return QString(FIXTURES_DIR "/traces/") + path;
}

// A trace of `events` task switches 1 ms apart, read by a low counter at 1 MHz running free
// (from 1,000 s), which from event `jumpAt` on reads `jumpUs` earlier; the event at
// `glitchAt` has a high counter of all ones, 136 years ahead. The event with index i
// stands on line jumpingBackTraceFirstEventLine + i.
constexpr int jumpingBackTraceFirstEventLine = 4;
QByteArray jumpingBackTrace(int events, int jumpAt, quint32 jumpUs, int glitchAt)
{
    QByteArray text = "<t>\n<node id=\"3\" name=\"jumpy\"/>\n<trace lowCounterHz=\"1000000\" highCounterHz=\"1\"/>\n";
    for (int i = 0; i < events; ++i) {
        // The sum is done in unsigned 32 bits, as a free-running counter would. With jumpAt 1000
        // and jumpUs 320000000, event 999 reads 1,000,999,000 and event 1000 reads 1,001,000,000 -
        // 320,000,000 = 681,000,000.
        const quint32 low = 1000000000u + quint32(i) * 1000 - (i >= jumpAt ? jumpUs : 0);
        // The low counter is written as a signed number, so a reading of 2,147,483,648 or more
        // would appear negative. Task IDs cycle through 0, 1 and 2, although the document declares
        // no tasks.
        text += QString("<event type=\"0\" lowCounter=\"%1\" highCounter=\"%2\" param1=\"1\" param2=\"%3\"/>\n")
                    .arg(qint32(low))
                    .arg(i == glitchAt ? 4294967295u : 0)
                    .arg(i % 3)
                    .toUtf8();
    }
    return text + "</t>\n";
}

} // namespace

// Each test function, and each row of a data-driven one, runs between its own init() and
// cleanup(), so it starts with an empty project table, an empty tree root and no recorded
// messages. Tests open files through the tracer and then compare three things: the returned node,
// the projects and tree rows, and the complete list of messages.
class TracerTests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensFolderAsProject();
    void refusalsSayWhyAndWhere_data();
    void refusalsSayWhyAndWhere();
    void sameNameInTwoFoldersIsToldApart();
    void timeJumpIsToldOnce_data();
    void timeJumpIsToldOnce();
    void alreadyOpenBeforeReading();
    void clashingNodeIdInOneFolder();
    void sameIdInTwoFolders();
    void failedFirstFileLeavesNoProject();
    void refusalsFromEverySourceAreShown();
    void relativePathOpensByAbsolutePath();
    void removeProject();
    void removedProjectLetsItsNodesGoOneByOne();
    void sharedPacketsOfSampleProject();
    void syntheticProjectSharesPackets();
    void settingsDefaultsAndNotification();
    void currentItem();
    void helpWithoutCollection();

private:
    // What the tracer reports ends up in this recorder, and the tests compare its lists as a
    // whole, so an extra message fails a test just as a missing one does.
    MessageRecorder* messages = nullptr;
    Tracer* tracer = nullptr;
    // Stands in for the root row of the window's item tree. It belongs to no widget, so cleanup()
    // has to delete it.
    QTreeWidgetItem* root = nullptr;
};

void TracerTests::init()
{
    messages = new MessageRecorder;
    tracer = new Tracer(*messages);
    // The tables are built before a test opens its first file; a Tracer created anywhere else in
    // these tests needs the same call.
    tracer->buildTables();
    root = new QTreeWidgetItem;
}

void TracerTests::cleanup()
{
    // The tracer goes first because it works with both other objects: it reports to the recorder,
    // and its projects have their rows below the root.
    delete tracer;
    delete root;
    delete messages;
}

void TracerTests::opensFolderAsProject()
{
    Node* first = tracer->openTracefile(fixture("sample/node1.trace"), root, FROM_TRACER);
    Node* second = tracer->openTracefile(fixture("sample/node2.trace"), root, FROM_TRACER);
    QVERIFY(first && second);
    QCOMPARE(tracer->projects().size(), 1);
    // Projects are keyed by the absolute path of their folder. value() gives a null pointer for an
    // unknown key, so the check below also catches a project filed under another spelling of the
    // path.
    Project* project = tracer->projects().value(QFileInfo(fixture("sample")).absoluteFilePath()).data();
    QVERIFY(project);
    QCOMPARE(first->project, project);
    QCOMPARE(project->nodes.size(), 2);
    // The tree has one row per folder below the root and one row per node below that, so two files
    // from one folder give one project row with two children.
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(project->treeItem->childCount(), 2);
    QCOMPARE(first->nodeItem->text(0), QString("[1] controller"));
    QCOMPARE(first->folder, project->folder);
    QCOMPARE(first->source, FROM_TRACER);
    QVERIFY(messages->warnings.isEmpty());
}

// Each refusal keeps its own text, says why where the text does not, and names the
// file with its folder. What stands at node1.trace in a fresh folder is the row's kind.
void TracerTests::refusalsSayWhyAndWhere_data()
{
    QTest::addColumn<QString>("kind"); // what stands at the path
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "nothing" << "Tracefile 'node1.trace' does not exist.";
    QTest::newRow("empty") << "empty file" << "Tracefile 'node1.trace' is empty.";
    QTest::newRow("folder") << "folder" << "Can't open tracefile 'node1.trace'.\nReason: is a folder";
    QTest::newRow("unreadable") << "unreadable file"
                                << "Can't open tracefile 'node1.trace'.\nReason: permission denied";
    QTest::newRow("malformed") << "broken file"
                               << "Tracefile 'node1.trace' cannot be read:\nNo <hubs> tag found. Parsing stopped.\n"
                                  "Line: 4, column: 30";
}

void TracerTests::refusalsSayWhyAndWhere()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir folder;
    const QString path = folder.filePath("node1.trace");
    if (kind == "empty file") {
        // Opening for writing creates the file, and the temporary QFile closes it at the end of
        // the statement, which leaves a file of zero bytes.
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    } else if (kind == "folder") {
        QVERIFY(QDir(folder.path()).mkdir("node1.trace"));
    } else if (kind == "unreadable file") {
        QVERIFY(QFile::copy(fixture("sample/node1.trace"), path));
        // Leaving only the write permission takes away reading. Whether that has an effect depends
        // on the user, so the next step tries it before relying on it.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("This user reads files without read permission (root does): no file can be made unreadable.");
    } else if (kind == "broken file") {
        QVERIFY(QFile::copy(fixture("clash/broken.trace"), path));
    }
    QVERIFY(!tracer->openTracefile(path, root, FROM_TRACER));
    // Comparing the whole list proves that a refusal gives exactly one message. The two checks
    // after it prove that no project or tree row is left from the attempt.
    QCOMPARE(messages->warnings, QStringList{aboutFile(message, path)});
    QVERIFY(tracer->projects().isEmpty());
    QCOMPARE(root->childCount(), 0);
}

// Files of one name in two folders: the message tells which one was refused.
void TracerTests::sameNameInTwoFoldersIsToldApart()
{
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath("a"));
    QVERIFY(QDir(folder.path()).mkpath("b"));
    const QString good = folder.filePath("a/node1.trace");
    const QString broken = folder.filePath("b/node1.trace");
    QVERIFY(QFile::copy(fixture("sample/node1.trace"), good));
    QVERIFY(QFile::copy(fixture("clash/broken.trace"), broken));
    // The good file is opened first, so that the bare name node1.trace in a refusal could mean
    // either of the two files.
    QVERIFY(tracer->openTracefile(good, root, FROM_TRACER));
    QVERIFY(!tracer->openTracefile(broken, root, FROM_TRACER));
    QCOMPARE(messages->warnings.size(), 1);
    // The path is the last line of the message and uses the platform's separators, hence the
    // conversion: on Windows, a/b becomes a\b.
    QVERIFY(messages->warnings.first().endsWith("\nFile: " + QDir::toNativeSeparators(broken)));
}

void TracerTests::timeJumpIsToldOnce_data()
{
    QTest::addColumn<QByteArray>("trace");
    QTest::addColumn<QString>("warning");
    // The %1 is filled in per row with the line of the event where the times first leave their
    // course.
    const QString jump = "The times in tracefile 'glitch.trace' jump back at line %1: an event out of place is put "
                         "at the time of its neighbour, and where the times go on from further back, the events "
                         "from there on are moved on to follow the earlier ones, keeping their own spacing.";
    const QString gap = "The times in tracefile 'glitch.trace' move on at line %1 in a step that the counters "
                        "cannot tell from a counter that jumped: the step is read as the counters give it, and if a "
                        "counter jumped there, the events from there on lie off.";
    QTest::newRow("times that go back twice") << glitchedTrace(6000, {0, 1, 2, 5000})
                                              << jump.arg(glitchedTraceFirstEventLine);
    // At 1 MHz, the low counter's period is 4,294.967 s: a jump back of 320 s reads as
    // a gap of 3,974.967 s; later, three events read 136 years ahead.
    QTest::newRow("a jump back read as a gap, then a glitch")
        << jumpingBackTrace(2000, 1000, 320000000, 1500) << gap.arg(jumpingBackTraceFirstEventLine + 1000);
}

// Times that leave their course twice in one file: one message, at the first place.
void TracerTests::timeJumpIsToldOnce()
{
    QFETCH(QByteArray, trace);
    QFETCH(QString, warning);
    QTemporaryDir folder;
    const QString path = folder.filePath("glitch.trace");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(trace);
    // Closing flushes QFile's buffer. Without it the tracer could read a document that is cut
    // short.
    file.close();
    // The file still opens: an odd time gives a warning next to a usable node, not a refusal.
    QVERIFY(tracer->openTracefile(path, root, FROM_CMDLINE));
    QCOMPARE(messages->warnings, QStringList{aboutFile(warning, path)});
}

void TracerTests::alreadyOpenBeforeReading()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("node.trace");
    QVERIFY(QFile::copy(fixture("sample/node1.trace"), path));
    QVERIFY(tracer->openTracefile(path, root, FROM_TRACER));
    // Changed on disk into a broken file: the refusal comes before any reading.
    QFile file(path);
    // WriteOnly truncates the file, so nothing of the valid trace remains. Had the tracer read it
    // again, the message would be about parsing instead of the file being open.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<broken");
    file.close();
    QVERIFY(!tracer->openTracefile(path, root, FROM_TRACER));
    QCOMPARE(messages->warnings, QStringList{aboutFile("Tracefile 'node.trace' is already open.", path)});
}

void TracerTests::clashingNodeIdInOneFolder()
{
    QVERIFY(tracer->openTracefile(fixture("clash/first.trace"), root, FROM_TRACER));
    QVERIFY(!tracer->openTracefile(fixture("clash/second.trace"), root, FROM_TRACER));
    // This file is both open already and in conflict with its own node ID. The expected message
    // shows that the check for an open file comes before the check of IDs.
    QVERIFY(!tracer->openTracefile(fixture("clash/first.trace"), root, FROM_TRACER));
    QCOMPARE(messages->warnings,
             (QStringList{aboutFile("Tracefile 'second.trace' has ID:4 which is already in use in the current project.",
                                    fixture("clash/second.trace")),
                          aboutFile("Tracefile 'first.trace' is already open.", fixture("clash/first.trace"))}));
    const Project* project = tracer->projects().begin()->data();
    QCOMPARE(project->nodes.size(), 1);
    QCOMPARE(project->treeItem->childCount(), 1);
    // The node that was there first keeps its place; a rejected file must not replace it in the
    // table.
    QCOMPARE(project->nodes.begin().value()->name, QString("first"));
}

// Node IDs need to be unique only within one folder, so two files that both hold node 1 become two
// projects.
void TracerTests::sameIdInTwoFolders()
{
    QVERIFY(tracer->openTracefile(fixture("sample/node1.trace"), root, FROM_TRACER));
    Node* other = tracer->openTracefile(fixture("other/node1.trace"), root, FROM_TRACER);
    QVERIFY(other);
    QCOMPARE(other->id, 1);
    QCOMPARE(tracer->projects().size(), 2);
    QCOMPARE(root->childCount(), 2);
    // Both files have the same name and ID, so the time stamp of the event at index 2 is what
    // shows that the second folder's file was really read.
    QCOMPARE(other->record(2).ts, quint64(2050000000));
}

void TracerTests::failedFirstFileLeavesNoProject()
{
    QVERIFY(!tracer->openTracefile(fixture("clash/broken.trace"), root, FROM_TRACER));
    QCOMPARE(messages->warnings,
             QStringList{aboutFile("Tracefile 'broken.trace' cannot be read:\nNo <hubs> tag found. Parsing stopped.\n"
                                   "Line: 4, column: 30",
                                   fixture("clash/broken.trace"))});
    // A project that was only begun for the failed file must be gone again, from the table as well
    // as from the tree. The next open shows that the tracer still works after the failure.
    QVERIFY(tracer->projects().isEmpty());
    QCOMPARE(root->childCount(), 0);
    QVERIFY(tracer->openTracefile(fixture("clash/first.trace"), root, FROM_TRACER));
    QCOMPARE(root->childCount(), 1);
    // A failed file of an open folder leaves the project as it was.
    QVERIFY(!tracer->openTracefile(fixture("clash/broken.trace"), root, FROM_TRACER));
    QCOMPARE(tracer->projects().begin().value()->treeItem->childCount(), 1);
}

void TracerTests::refusalsFromEverySourceAreShown()
{
    for (TraceSource source : {FROM_TRACER, FROM_CMDLINE, FROM_RECEIVER})
        QVERIFY(tracer->showsMessagesFor(source));
    QVERIFY(!tracer->openTracefile(fixture("absent.trace"), root, FROM_CMDLINE));
    Node* next = tracer->openTracefile(fixture("sample/node3.trace"), root, FROM_CMDLINE);
    QVERIFY(next);
    QCOMPARE(next->source, FROM_CMDLINE);
    // The count stays at one: the absent file gave the warning, and the successful open after it
    // added none.
    QCOMPARE(messages->warnings.size(), 1);
}

void TracerTests::relativePathOpensByAbsolutePath()
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(FIXTURES_DIR "/traces");
    Node* node = tracer->openTracefile("sample/node2.trace", root, FROM_CMDLINE);
    // The current folder belongs to the whole process. It is restored before the first check,
    // because a failing QVERIFY returns at once and would leave the later tests in the wrong
    // folder.
    QDir::setCurrent(previous);
    QVERIFY(node);
    QCOMPARE(node->folder, QFileInfo(fixture("sample")).absoluteFilePath());
    QVERIFY(tracer->projects().contains(node->folder));
}

void TracerTests::removeProject()
{
    Node* node = tracer->openTracefile(fixture("sample/node1.trace"), root, FROM_TRACER);
    QSignalSpy removing(node->project, &Project::projectUnderRemoving);
    // Null is accepted and changes nothing, as the unchanged project count shows.
    tracer->removeProject(nullptr);
    QCOMPARE(tracer->projects().size(), 1);
    tracer->removeProject(node->project);
    // The spy keeps its own records, so its count can be read after the project has been removed.
    QCOMPARE(removing.count(), 1);
    QVERIFY(tracer->projects().isEmpty());
    QCOMPARE(root->childCount(), 0);
}

// Each node that a closed project announces as leaving finds those announced before it
// gone already, from the project's table and from the tree, and the project gone from
// the viewer's table: nothing that follows the tree can be handed a node that left.
void TracerTests::removedProjectLetsItsNodesGoOneByOne()
{
    for (const char* name : {"sample/node1.trace", "sample/node2.trace", "sample/node3.trace"})
        QVERIFY(tracer->openTracefile(fixture(name), root, FROM_TRACER));
    Project* project = tracer->projects().begin().value().data();
    QList<QPair<int, int>> seen; // nodes in the table, node rows in the tree
    // The lambda refers to local variables, which works because the signals arrive during
    // removeProject() below. A failing QVERIFY inside leaves only the lambda, yet it still marks
    // the test as failed.
    connect(project, &Project::nodeUnderRemoving, this, [&](Node*) {
        seen << qMakePair(project->nodes.size(), project->treeItem->childCount());
        QVERIFY(tracer->projects().isEmpty());
    });
    tracer->removeProject(project);
    // A node is announced while it is still in both places: the first of three sees {3, 3}, the
    // second {2, 2} and the last {1, 1}.
    QCOMPARE(seen, (QList<QPair<int, int>>{{3, 3}, {2, 2}, {1, 1}}));
}

void TracerTests::sharedPacketsOfSampleProject()
{
    QVector<Node*> nodes;
    for (const char* name : {"node1.trace", "node2.trace", "node3.trace"})
        nodes << tracer->openTracefile(fixture(QString("sample/") + name), root, FROM_TRACER);
    // The key is 65536 + 7 = 65543. All three sample nodes must hold this one key and no other.
    const quint32 key = (1u << 16) | 7u;
    QVector<PacketRouteEntry> entries;
    for (Node* node : nodes) {
        QCOMPARE(node->packetKeys(), QVector<quint32>{key});
        // The index holds several events per key, so values() collects each event that this node
        // has for the packet.
        for (const PacketEventRef& ref : node->packetIndex.values(key))
            entries.append({ref.eventIndex, ref.hop, ref.type, node->id});
    }
    // The route works on pointers into entries, so they are taken only after the vector has
    // stopped growing; an append could move the elements and leave the pointers dangling.
    QList<PacketRouteEntry*> list;
    for (auto& entry : entries)
        list << &entry;
    const PacketRoute route(list);
    // The packet goes from node 1 through node 2 to node 3. There is one routing step, so asking
    // for the next one after hop 1 gives null.
    QCOMPARE(route.sending->nodeId, 1);
    QCOMPARE(route.nextRouting(0)->nodeId, 2);
    QVERIFY(!route.nextRouting(1));
    QCOMPARE(route.receiving->nodeId, 3);
    QCOMPARE(route.receiving->hop, quint16(2));
    QCOMPARE(route.routingNotification(1, false)->nodeId, 2);
    // Node 3 put a command to hub 1 of node 1 through a service named like SEND_TO_HUB.
    QCOMPARE(nodes[2]->remoteHubs.value(257)->putRequests, 1);
    // Node 3 knows the hub as 257, which is 1 * 256 + 1 for node 1 and hub 1; node 1 itself files
    // it under the plain ID 1.
    QCOMPARE(nodes[0]->hubs.value(1)->putRequests, 1);
}

void TracerTests::syntheticProjectSharesPackets()
{
    QTemporaryDir folder;
    const QStringList paths = SyntheticTrace::writeProject(folder.path(), 3, 20000);
    QCOMPARE(paths.size(), 3);
    QVector<Node*> nodes;
    for (const QString& path : paths)
        nodes << tracer->openTracefile(path, root, FROM_TRACER);
    QVERIFY(messages->warnings.isEmpty());
    QCOMPARE(tracer->projects().size(), 1);
    int shared = 0;
    // A packet counts as shared only if all three nodes have events for it. Walking the first
    // node's keys is enough, since a key missing there cannot be shared by all.
    for (quint32 key : nodes[0]->packetKeys()) {
        if (nodes[1]->packetIndex.contains(key) && nodes[2]->packetIndex.contains(key))
            ++shared;
    }
    QVERIFY(shared > 1000);
    for (Node* node : nodes) {
        QVERIFY(node->eventCount() >= 20000);
        // The total time ends at the last event, so it must equal that event's time relative to
        // the start.
        QCOMPARE(node->totalTime, node->record(node->eventCount() - 1).relTs);
        float percent = 0;
        for (const auto& task : node->tasks)
            percent += task->percent;
        // The task shares are floats and are added one by one, so their sum may miss 100 by a
        // rounding error; hence the tolerance of 0.01.
        QVERIFY(qAbs(percent - 100.0f) < 0.01f);
    }
}

void TracerTests::settingsDefaultsAndNotification()
{
    QCOMPARE(tracer->recentNodesMaxCount(), 5);
    QCOMPARE(tracer->recentProjectsMaxCount(), 5);
    // The value is written behind the tracer's back, as another part of the program could do it.
    // The tracer has to read the store again to see the 9.
    QSettings("Morvane", "Vesprin").setValue("settings/recent_nodes_max_count", 9);
    QSignalSpy notified(tracer, &Tracer::settingsUpdatingNotify);
    // An empty list still refreshes the values but sends no signal. With names in the list, one
    // signal goes out per name, in the order given.
    tracer->notifySettingsUpdated({});
    QCOMPARE(notified.count(), 0);
    QCOMPARE(tracer->recentNodesMaxCount(), 9);
    tracer->notifySettingsUpdated({"recent_nodes_max_count", "recent_projects_max_count"});
    QCOMPARE(notified.count(), 2);
    QCOMPARE(notified.at(1).first().toString(), QString("recent_projects_max_count"));
    // Stored settings outlive the process, and the next run expects the default of 5 at the start
    // of this test.
    QSettings("Morvane", "Vesprin").remove("settings/recent_nodes_max_count");
}

void TracerTests::currentItem()
{
    Node* node = tracer->openTracefile(fixture("sample/node1.trace"), root, FROM_TRACER);
    QSignalSpy changed(tracer, &Tracer::curTracerItem_Changed);
    tracer->setCurrentTracerItem(node, TracerItem::TASK_EVENT_RANGE, 2, 5);
    QCOMPARE(tracer->currentItem(), node);
    QCOMPARE(tracer->currentCategory(), TracerItem::TASK_EVENT_RANGE);
    tracer->setCurrentTracerItem(nullptr, TracerItem::NO_CATEGORY, 0, 0);
    // Clearing the current item is a change too and sends its own signal.
    QCOMPARE(changed.count(), 2);
    QVERIFY(!tracer->currentItem());
    // Argument 2 of the first signal is the start of the chosen range, 2 of 2 to 5.
    QCOMPARE(changed.at(0).at(2).toInt(), 2);
}

void TracerTests::helpWithoutCollection()
{
    tracer->showHelp("setSource qthelp://morvane.oskarel/oskarel/index.html\n");
    // The second call shows that a failed start is not remembered as success: it fails again with
    // a message of its own, and as a critical message, not a warning.
    tracer->showHelp("setSource qthelp://morvane.oskarel/oskarel/index.html\n");
    QCOMPARE(messages->criticals, (QStringList{"Could not open the help-file.", "Could not open the help-file."}));
}

// QTEST_MAIN supplies main() with an application object. The class is declared in a .cpp file, so
// the moc output has to be included after it.
QTEST_MAIN(TracerTests)
#include "TracerTests.moc"
