/*
 * Exercises the undoable deletion of a node group against a sample system written to disk. Before
 * each test a fixture opens that system afresh and the fields are pointed at its objects. The
 * deletion tests push the command on the system's own undo stack, then compare the model's lists,
 * the order of its signals and the files under Source. What is checked across them is that deleted
 * objects are kept rather than rebuilt, and that their lifetime follows the state in which the
 * command is dropped.
 */
#include "project/scenes/DeleteNodeGroup.h"
#include "editor/FlowDocument.h"
#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXLink.h"
#include "project/PXLinkPort.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "WorkbenchRecorder.h"
#include "project/scenes/TopologyScene.h"

#include <QPointer>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

class TestDeleteNodeGroup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nothingClickedAnnouncesAnEmptySelection();
    void deletionTakesOutGroupMembersLinksAndFiles();
    void undoBringsBackTheSameObjectsAndFiles();
    void droppedWhileDeletedFreesTheObjects();

private:
    QString projectFile(const QString &relative) const { return m_fixture->path(relative); }

    // Outlives the fixture in cleanup(), which still reads the recorded calls after the project is
    // gone.
    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<SystemFixture> m_fixture;
    // This and the two pointers below are borrowed from the project the fixture opened; they
    // dangle once cleanup() resets it, until the next init() sets them again.
    PXSystem *m_system = nullptr;
    KDNodeGroup *m_board = nullptr;
    PXLink *m_peerLink = nullptr;
};

// The sample system without the entities of the board's nodes; the board and
// its members have their main files, and cpu1's folder holds one more file.
void TestDeleteNodeGroup::init()
{
    // QSignalSpy keeps signal arguments as QVariants, so the pointer types have to be known to the
    // meta-type system.
    qRegisterMetaType<PXNode *>("PXNode*");
    qRegisterMetaType<KDNodeGroup *>("KDNodeGroup*");
    qRegisterMetaType<PXObject *>("PXObject*");
    m_prompt = std::make_unique<PromptRecorder>();
    m_fixture = std::make_unique<SystemFixture>();
    QFile sample(FIXTURES_DIR "/projects/sample/Configuration/sample.system");
    QVERIFY(sample.open(QIODevice::ReadOnly));
    PXProject *project = m_fixture->open(sample.readAll().replace("@RTOS_DIR@", "@RTOS@"));
    QVERIFY(project);
    m_system = project->system();
    m_board = m_system->nodeGroups().first();
    for (const char *member : {"Board:cpu0", "Board:cpu1"}) {
        for (PXEntity *entity : m_system->entitiesOn(member)) {
            m_system->removeEntity(entity);
            delete entity;
        }
    }
    // After a deletion cpu0's folder is left empty while cpu1's still holds extra.c, so one run
    // covers both the folder that goes and the one that stays.
    m_fixture->writeFile("Source/cpu0/cpu0.c", "int cpu0;\n");
    m_fixture->writeFile("Source/cpu1/cpu1.c", "int cpu1;\n");
    m_fixture->writeFile("Source/cpu1/extra.c", "int extra;\n");
    m_fixture->writeFile("Source/Board/Board.c", "int board;\n");
    m_peerLink = m_board->links().first();
    // The baseline for later counts: three links touch the group and one does not, so a deletion
    // leaves 4 - 3 = 1.
    QCOMPARE(m_system->links().size(), 4);
}

void TestDeleteNodeGroup::cleanup()
{
    // Torn down before the check, so that a prompt raised while the project closes is counted as
    // well.
    m_fixture.reset();
    QVERIFY(m_prompt->calls.isEmpty() || !m_prompt->projectFailure().isEmpty());
}

void TestDeleteNodeGroup::nothingClickedAnnouncesAnEmptySelection()
{
    TopologyScene *scene = m_system->topologyScene();
    QStringList order;
    connect(scene, &TopologyScene::selectedChanged, this,
            [&](bool selected) { order << QStringLiteral("selectedChanged %1").arg(selected); });
    connect(scene, &TopologyScene::objectSelected, this,
            [&](PXObject *object) { order << QStringLiteral("objectSelected %1").arg(object == nullptr); });
    scene->nothingClicked();
    // Both lambdas append to one list, which makes the order across the two signals comparable.
    // The bools print as 0 or 1, so "objectSelected 1" means a null object. The extra parentheses
    // keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(order, (QStringList{"selectedChanged 0", "objectSelected 1"}));
}

void TestDeleteNodeGroup::deletionTakesOutGroupMembersLinksAndFiles()
{
    PXNode *gateway = m_system->node("Gateway");
    PXNode *monitor = m_system->node("Monitor");
    // The one link between the two nodes outside the group.
    PXLink *outside = nullptr;
    // A link between the two nodes is listed at both of them, so the one found in both lists is
    // the one that must survive.
    for (PXLink *link : m_system->linksAt(gateway)) {
        if (m_system->linksAt(monitor).contains(link))
            outside = link;
    }
    QVERIFY(outside);
    const QString cpu0Source = projectFile("Source/cpu0/cpu0.c");
    // The QPointer turns null when the document is destroyed, which is how the test later sees
    // that deleting the node dropped it.
    QPointer<FlowDocument> watched = m_system->watchSourceFile(cpu0Source, QString());
    QVERIFY(watched);
    QStringList removedInOrder;
    connect(m_system, &PXSystem::nodeGroupRemoved, this, [&] { removedInOrder << "group"; });
    connect(m_system, &PXSystem::nodeRemoved, this, [&](PXNode *node) { removedInOrder << node->fullName(); });
    connect(m_system, &PXSystem::linkRemoved, this, [&] { removedInOrder << "link"; });
    // The main window saves and closes the page of a file before it moves.
    WorkbenchRecorder workbench;

    auto *command = new DeleteNodeGroup(m_system->topologyScene(), m_board);
    QCOMPARE(command->text(), QString("Delete NodeGroup"));
    // push() takes ownership of the command and calls its redo() at once, so the deletion has
    // happened when it returns.
    m_system->undoStack()->push(command);

    QVERIFY(m_system->nodeGroups().isEmpty());
    QCOMPARE(m_system->nodes(), (QList<PXNode *>{gateway, monitor}));
    QVERIFY(!m_system->node("Board:cpu0"));
    // The internal link and the links to the nodes outside the group go too.
    QCOMPARE(m_system->links(), QList<PXLink *>{outside});
    // The members leave by name.
    QCOMPARE(removedInOrder, (QStringList{"group", "Board:cpu0", "Board:cpu1", "link", "link", "link"}));
    // The group's name also leaves the set of names in use.
    QVERIFY(!m_system->project()->uniqueValues("nodeName")->contains("Board"));
    // The members' main files wait in the trash; an emptied folder goes.
    QVERIFY(!watched);
    QStringList closed = workbench.closed;
    // Sorted because only the set of closed pages matters here, not their order.
    closed.sort();
    QCOMPARE(closed, (QStringList{projectFile("Source/cpu0/cpu0.c"), projectFile("Source/cpu1/cpu1.c")}));
    QVERIFY(QFile::exists(projectFile("Source/.trash/cpu0.c")));
    QVERIFY(QFile::exists(projectFile("Source/.trash/cpu1.c")));
    QVERIFY(!QFileInfo::exists(projectFile("Source/cpu0")));
    QVERIFY(!QFile::exists(projectFile("Source/cpu1/cpu1.c")));
    QVERIFY(QFile::exists(projectFile("Source/cpu1/extra.c")));
    // The group's own folder stays.
    QVERIFY(QFile::exists(projectFile("Source/Board/Board.c")));
    // The system goes with the command still on its stack, holding the objects.
}

void TestDeleteNodeGroup::undoBringsBackTheSameObjectsAndFiles()
{
    // Taken before the deletion; the lists hold pointers, so comparing them after the undo proves
    // the same objects came back in the same positions.
    const QList<PXNode *> nodes = m_system->nodes();
    const QList<PXLink *> links = m_system->links();
    m_system->undoStack()->push(new DeleteNodeGroup(m_system->topologyScene(), m_board));

    // Connected after the push, so only what the undo emits is recorded.
    QSignalSpy groupAdded(m_system, &PXSystem::nodeGroupAdded);
    QStringList announced;
    TopologyScene *scene = m_system->topologyScene();
    connect(scene, &TopologyScene::selectedChanged, this, [&](bool selected) { announced << QString::number(selected); });
    connect(scene, &TopologyScene::objectSelected, this, [&](PXObject *object) {
        announced << (object ? "object" : "none");
    });
    connect(m_system, &PXSystem::nodeAdded, this, [&] { announced << "node"; });
    m_system->undoStack()->undo();

    QCOMPARE(groupAdded.count(), 1);
    QCOMPARE(m_system->nodeGroups(), QList<KDNodeGroup *>{m_board});
    // Each in its place again, as the saved description lists them.
    QCOMPARE(m_system->nodes(), nodes);
    // The group finds its member by the short name and the system by the full one; both have to
    // lead to the same object.
    QCOMPARE(m_system->node("Board:cpu1"), m_board->nodes().value("cpu1"));
    QCOMPARE(m_system->links(), links);
    QVERIFY(m_board->links().first()->sourcePort()->isInUse());
    // Both members are back before the selection is cleared: "0" is selectedChanged(false) and
    // "none" a null object.
    QCOMPARE(announced, (QStringList{"node", "node", "0", "none"}));
    const QSet<QString> *names = m_system->project()->uniqueValues("nodeName");
    QVERIFY(names->contains("Board"));
    QVERIFY(names->contains("Gateway"));
    QVERIFY(QFile::exists(projectFile("Source/cpu0/cpu0.c")));
    QVERIFY(QFile::exists(projectFile("Source/cpu1/cpu1.c")));
    QVERIFY(!QFile::exists(projectFile("Source/.trash/cpu0.c")));

    // Redone, all goes again.
    m_system->undoStack()->redo();
    QVERIFY(m_system->nodeGroups().isEmpty());
    QCOMPARE(m_system->nodes().size(), 2);
    QCOMPARE(m_system->links().size(), 1);
    QVERIFY(QFile::exists(projectFile("Source/.trash/cpu1.c")));
}

// Checks who owns the objects when the stack is cleared: the model after an undo, the command
// while they are deleted.
void TestDeleteNodeGroup::droppedWhileDeletedFreesTheObjects()
{
    QSignalSpy groupDestroyed(m_board, &QObject::destroyed);
    QSignalSpy memberDestroyed(m_board->nodes().value("cpu0"), &QObject::destroyed);
    QSignalSpy linkDestroyed(m_peerLink, &QObject::destroyed);
    m_system->undoStack()->push(new DeleteNodeGroup(m_system->topologyScene(), m_board));
    m_system->undoStack()->undo();
    // Dropped while in the model, the objects stay.
    m_system->undoStack()->clear();
    QCOMPARE(groupDestroyed.count(), 0);
    QCOMPARE(m_system->nodeGroups(), QList<KDNodeGroup *>{m_board});

    m_system->undoStack()->push(new DeleteNodeGroup(m_system->topologyScene(), m_board));
    // Clearing destroys the command in its done state, when the model no longer holds the objects,
    // so they are freed with it. A count of exactly one each also covers the earlier clear().
    m_system->undoStack()->clear();
    QCOMPARE(groupDestroyed.count(), 1);
    QCOMPARE(memberDestroyed.count(), 1);
    QCOMPARE(linkDestroyed.count(), 1);
    // The two nodes outside the group are untouched.
    QCOMPARE(m_system->nodes().size(), 2);
}

// The class declares Q_OBJECT in a source file, so its generated moc code has to be included below
// it.
QTEST_MAIN(TestDeleteNodeGroup)
#include "tst_DeleteNodeGroup.moc"
