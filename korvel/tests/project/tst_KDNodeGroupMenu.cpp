/*
 * Checks the menu of a node group: the order of its actions, what each one asks, what it adds or
 * refuses, and how undo takes it back. init opens a system whose single group is Board; a test
 * queues its answer in the recorder's choices, runs an action by its text through trigger, then
 * compares the recorded prompts, the group's lists and the undo stack. Board has no members, so
 * the deletion tests make a second group from the type and point m_group at it before calling
 * trigger.
 */
#include "project/KDNodeGroup.h"
#include "project/scenes/KDNodeGroupMenu.h"
#include "PromptRecorder.h"
#include "project/PXEntity.h"
#include "project/PXLink.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "WorkbenchRecorder.h"
#include "SystemFixture.h"
#include "project/scenes/TopologyScene.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

namespace {

// The listed libraries m and L1_Trace are what the duplicate rows of textAdditions run into. With
// nodes and netLinks empty, the counts in deleteIsUndoable come from the group Fresh alone.
const QByteArray board = R"(<?xml version="1.0"?>
<system rtosDir="@RTOS@" version="1.8.0">
    <nodeGroup name="Board" type="dualboard" metaModelId="dualboard">
        <properties/>
        <lib name="m"/>
        <qelLib name="L1_Trace"/>
        <nodes/>
        <netLinks/>
    </nodeGroup>
</system>
)";

} // namespace

class TestKDNodeGroupMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void actionsInOrder();
    void textAdditions_data();
    void textAdditions();
    void projectRelativePaths_data();
    void projectRelativePaths();
    void addFile();
    void deleteRefusesMappedMembers();
    void deleteIsUndoable();
    void help();

private:
    void trigger(const QString &text);

    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<SystemFixture> m_fixture;
    // Neither pointer is owned here. init sets both for each test, and they must not be used once
    // cleanup has reset the fixture.
    PXSystem *m_system = nullptr;
    KDNodeGroup *m_group = nullptr;
};

void TestKDNodeGroupMenu::init()
{
    m_prompt = std::make_unique<PromptRecorder>();
    m_fixture = std::make_unique<SystemFixture>();
    PXProject *project = m_fixture->open(board);
    // When a check in init fails, QtTest skips the test function, so the tests can use m_system
    // and m_group without checking them.
    QVERIFY(project);
    m_system = project->system();
    m_group = m_system->nodeGroups().first();
}

// Only critical, warning and question boxes fail a test here. Records of text and file dialogs and
// of information boxes may stay, so most tests need not clear them.
void TestKDNodeGroupMenu::cleanup()
{
    m_fixture.reset();
    // Boxes that a test expects it takes out of the record.
    QCOMPARE(m_prompt->calls.filter(QRegularExpression("^(critical|warning|question)\\|")), QStringList());
}

// Runs the first action whose text matches exactly. The handler has finished when this returns, so
// results can be compared right away. QFAIL leaves only this helper; the calling test goes on,
// marked as failed.
void TestKDNodeGroupMenu::trigger(const QString &text)
{
    for (QAction *action : m_group->menu()->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable("no action " + text));
}

void TestKDNodeGroupMenu::actionsInOrder()
{
    QStringList texts;
    for (const QAction *action : m_group->menu()->actions())
        texts << action->text();
    // The whole list is compared, so a new action has to be entered here at its place in the menu.
    QCOMPARE(texts, (QStringList{"Add File", "Add Library", "Add QEL Library", "Add Absolute Library Path",
                                 "Add Project Relative Library Path", "Add Absolute Include Path",
                                 "Add Project Relative Include Path", "Add CFLAG", "Delete", "Help"}));
}

void TestKDNodeGroupMenu::textAdditions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("asked");
    // An empty refusal means that no information box follows the question; an empty commandText
    // means that nothing reaches the undo stack.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("commandText");
    const QString present = "information|Korvel Project|Node already links against this library.";
    QTest::newRow("library") << "Add Library" << "z" << "text|Add Library|library name:" << QString() << "Add lib";
    // Add Library looks only at the plain libraries, so L1_Trace is accepted although it is listed
    // as a QEL library.
    QTest::newRow("library that is a QEL library")
        << "Add Library" << "L1_Trace" << "text|Add Library|library name:" << QString() << "Add lib";
    QTest::newRow("library twice") << "Add Library" << "m" << "text|Add Library|library name:" << present << QString();
    // A QEL library is refused when it is a plain library, and may be listed twice.
    QTest::newRow("QEL library that is a library")
        << "Add QEL Library" << "m" << "text|Add QEL Library|library name:" << present << QString();
    QTest::newRow("QEL library twice")
        << "Add QEL Library" << "L1_Trace" << "text|Add QEL Library|library name:" << QString() << "Add QelLib";
    QTest::newRow("flag") << "Add CFLAG" << "-O2" << "text|Add CFLAG|CFLAG to add:" << QString() << "Add CFLAG";
    // Cancelling still records the question, but brings neither a refusal nor a command.
    QTest::newRow("cancelled") << "Add CFLAG" << QString() << "text|Add CFLAG|CFLAG to add:" << QString() << QString();
}

void TestKDNodeGroupMenu::textAdditions()
{
    QFETCH(QString, action);
    QFETCH(QString, typed);
    QFETCH(QString, asked);
    QFETCH(QString, refusal);
    QFETCH(QString, commandText);
    // The three lists are joined, so one comparison shows that an action added a single entry and
    // that undo left none behind in any of them.
    const QStringList before = m_group->libs() + m_group->qelLibs() + m_group->cFlags();
    m_prompt->choices << typed;
    trigger(action);
    QStringList expectedCalls{asked};
    if (!refusal.isEmpty())
        expectedCalls << refusal;
    QCOMPARE(m_prompt->calls, expectedCalls);
    // Each row starts with an empty stack, whose undo text is empty, so this also shows that a
    // refused or cancelled entry pushed nothing.
    QCOMPARE(m_system->undoStack()->undoText(), commandText);
    if (commandText.isEmpty())
        return;
    QCOMPARE((m_group->libs() + m_group->qelLibs() + m_group->cFlags()).size(), before.size() + 1);
    m_system->undoStack()->undo();
    QCOMPARE(m_group->libs() + m_group->qelLibs() + m_group->cFlags(), before);
}

void TestKDNodeGroupMenu::projectRelativePaths_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("entry");
    // Choosing the project folder itself leaves nothing after the variable, so the entry ends in a
    // slash.
    QTest::newRow("project folder") << "Add Project Relative Library Path" << "." << "${RTOS_PROJECT_DIR}/";
    // A folder outside the project is still written relative to it, with the step upwards kept.
    QTest::newRow("beside the project")
        << "Add Project Relative Include Path" << "../shared" << "${RTOS_PROJECT_DIR}/../shared";
    // The path is cleaned before it is stored: the doubled slash goes, and Board/.. cancels out,
    // which leaves Source.
    QTest::newRow("inside, not clean")
        << "Add Project Relative Include Path" << "./Source//Board/.." << "${RTOS_PROJECT_DIR}/Source";
    QTest::newRow("absolute") << "Add Absolute Include Path" << "/opt/include" << "/opt/include";
}

void TestKDNodeGroupMenu::projectRelativePaths()
{
    QFETCH(QString, action);
    QFETCH(QString, chosen);
    QFETCH(QString, entry);
    const QString folder = m_system->projectDirectory();
    // Choices with a leading slash are used as they are; others are put below the project folder,
    // as a folder dialog would return them.
    m_prompt->choices << (chosen.startsWith('/') ? chosen : folder + "/" + chosen);
    trigger(action);
    // The last part of the record is the folder in which the dialog starts.
    QVERIFY(m_prompt->calls.first().endsWith("|" + folder));
    QCOMPARE((m_group->libraryPaths() + m_group->includePaths()).last(), entry);

    // The same choice again is refused with an information box, and the entry stays listed once.
    m_prompt->choices << (chosen.startsWith('/') ? chosen : folder + "/" + chosen);
    trigger(action);
    QVERIFY(m_prompt->calls.last().startsWith("information|Korvel Project|This "));
    QCOMPARE((m_group->libraryPaths() + m_group->includePaths()).count(entry), 1);
}

void TestKDNodeGroupMenu::addFile()
{
    const QString folder = m_system->projectDirectory();
    QTemporaryDir elsewhere;
    QFile outside(elsewhere.filePath("driver.c"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("int driver;\n");
    outside.close();

    // This file already lies in the project, so it is listed by its relative path and needs no
    // copy.
    m_fixture->writeFile("Source/Board/main.c", "int main;\n");
    m_prompt->choices << folder + "/Source/Board/main.c";
    trigger("Add File");
    QCOMPARE(m_prompt->calls.first(), "file|Add File|" + folder + "/Source/");
    QCOMPARE(m_group->files(), QStringList{"Source/Board/main.c"});
    QCOMPARE(m_system->undoStack()->undoText(), QString("Add file"));

    m_prompt->choices << outside.fileName();
    trigger("Add File");
    // A file from outside is copied into Source and the folder named after the group, and the copy
    // is listed, not the original.
    QCOMPARE(m_group->files().last(), QString("Source/Board/driver.c"));
    QVERIFY(QFile::exists(folder + "/Source/Board/driver.c"));

    m_prompt->choices << outside.fileName();
    trigger("Add File");
    // The listed entry Source/Board/driver.c already stands for this file, so the second choice
    // ends in a notice.
    QCOMPARE(m_prompt->calls.last(), QString("information|Korvel Project|File already exist"));

    // A missing folder is made first.
    QFile other(elsewhere.filePath("other.c"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    // Earlier steps have made the folder, so it is removed to show that the action creates it
    // again.
    QVERIFY(QDir(folder + "/Source/Board").removeRecursively());
    m_prompt->choices << other.fileName();
    trigger("Add File");
    QCOMPARE(m_group->files().last(), QString("Source/Board/other.c"));
    QVERIFY(QFile::exists(folder + "/Source/Board/other.c"));

    // A copy that fails adds no entry and says why: a file of that name is there
    // already, or the folder cannot be made.
    const QList<QPair<QString, QString>> failures{{"other.c", "a file of that name is already there"},
                                                  {"lost.c", "its folder cannot be created"}};
    // The order matters: the first case needs the other.c copied above, and the second deletes the
    // folder that holds it.
    for (const auto &failure : failures) {
        QFile source(elsewhere.filePath(failure.first));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.close();
        if (failure.first == "lost.c") {
            // A plain file called Board now takes the folder's place, so the folder cannot be
            // created.
            QVERIFY(QDir(folder + "/Source/Board").removeRecursively());
            m_fixture->writeFile("Source/Board", "not a folder\n");
        }
        // Undo takes other.c off the group's list but leaves the copy on disk. The name is then no
        // longer listed, and the copying itself has to fail.
        if (failure.first == "other.c")
            m_system->undoStack()->undo();
        const int entries = m_group->files().size();
        m_prompt->calls.clear();
        m_prompt->choices << source.fileName();
        trigger("Add File");
        QCOMPARE(m_group->files().size(), entries);
        // Two records: the file dialog and the critical box with the reason.
        QCOMPARE(m_prompt->calls.size(), 2);
        QVERIFY2(m_prompt->calls.last().startsWith("critical|Korvel|Could not copy " + source.fileName()),
                 qPrintable(m_prompt->calls.last()));
        QVERIFY(m_prompt->calls.last().endsWith(failure.second + "."));
    }
    m_prompt->calls.clear();
}

void TestKDNodeGroupMenu::deleteRefusesMappedMembers()
{
    auto *fresh = new KDNodeGroup(m_system);
    fresh->setMetaModelId("dualboard");
    fresh->setValue("name", "Fresh");
    m_system->addNodeGroup(fresh);
    auto *entity = new PXEntity(m_system);
    entity->setType("task");
    entity->setValue("name", "Blink");
    // Maps the task to one member by its full name, which is what blocks the deletion of the whole
    // group.
    entity->setValue("node", "Fresh:cpu1");
    m_system->addEntity(entity);
    // Copies of the lists, compared afterwards by pointer and order, so a member removed and put
    // back elsewhere would be noticed.
    const QList<PXNode *> nodes = m_system->nodes();
    const QList<PXLink *> links = m_system->links();
    m_group = fresh;
    trigger("Delete");
    QCOMPARE(m_prompt->calls, QStringList{"critical|Korvel|The following entities are mapped to this node:\n\n"
                                          "Fresh:cpu1: Blink\n\nPlease remove these entities first."});
    m_prompt->calls.clear();
    // The refusal comes before any command is pushed, so there is nothing to undo.
    QCOMPARE(m_system->undoStack()->count(), 0);
    QVERIFY(m_system->nodeGroups().contains(fresh));
    QCOMPARE(m_system->nodes(), nodes);
    QCOMPARE(m_system->links(), links);
}

void TestKDNodeGroupMenu::deleteIsUndoable()
{
    auto *fresh = new KDNodeGroup(m_system);
    fresh->setMetaModelId("dualboard");
    fresh->setValue("name", "Fresh");
    m_system->addNodeGroup(fresh);
    QCOMPARE(m_system->nodes().size(), 2);
    QCOMPARE(m_system->links().size(), 1);
    // The selection is announced empty before the deletion runs.
    QList<int> groupsWhenAnnounced;
    connect(m_system->topologyScene(), &TopologyScene::objectSelected, this,
            [&] { groupsWhenAnnounced << m_system->nodeGroups().size(); });
    m_group = fresh;
    trigger("Delete");
    // Board and Fresh are both still listed at the single announcement; a 1 here would mean it
    // came after the removal.
    QCOMPARE(groupsWhenAnnounced, QList<int>{2});
    // One command covers the group, its two nodes and the link between them, so a single undo
    // brings all of it back.
    QCOMPARE(m_system->undoStack()->count(), 1);
    QCOMPARE(m_system->undoStack()->undoText(), QString("Delete NodeGroup"));
    QCOMPARE(m_system->nodeGroups().size(), 1);
    QVERIFY(m_system->nodes().isEmpty());
    QVERIFY(m_system->links().isEmpty());

    m_system->undoStack()->undo();
    QVERIFY(m_system->nodeGroups().contains(fresh));
    QCOMPARE(m_system->nodes().size(), 2);
    QCOMPARE(m_system->links().size(), 1);
}

void TestKDNodeGroupMenu::help()
{
    // The recorder has to exist before the action runs, or the request for help would not be
    // recorded.
    WorkbenchRecorder workbench;
    trigger("Help");
    // The help page is named after the group's type, dualboard, and not after its name, Board.
    QCOMPARE(workbench.help, QStringList{"dualboard.html|dualboard.html"});
}

// Menus and scenes need a QApplication, which QTEST_MAIN creates when Qt Widgets is linked.
QTEST_MAIN(TestKDNodeGroupMenu)
#include "tst_KDNodeGroupMenu.moc"
