/*
 * Pushes deletions of nodes, links and node groups onto the undo stack and follows the scene, the
 * model and the source files through undo, save, discard and close. A deletion takes the node's
 * item and links out of the scene and moves its main source file from the node's folder into
 * Source/.trash. Undo moves the file back, a save leaves it there while a command holds it, and it
 * is removed once that command leaves the stack or the project closes. Each test begins with a
 * fresh project in which alpha is linked to beta and to gamma.
 */
#include "TopologyFixture.h"
#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXLink.h"
#include "project/PXProject.h"
#include "project/scenes/DeleteNodeGroup.h"
#include "project/scenes/DeleteNodesLinks.h"
#include "project/scenes/TopologyLink.h"

#include <QSignalSpy>
#include <QtTest>

// The deletions of the topology and the trash folder that keeps deleted nodes'
// main source files while the deletion can be undone.
class TestTopologyCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deleteMovesTheFileToTheTrashAndBack();
    void undoAfterASaveBringsTheFileBack();
    void saveRemovesTrashFilesThatNothingHolds();
    void commandLeavingTheStackRemovesItsFile();
    void closingTheProjectRemovesHeldFiles();
    void discardingKeepsSavedDeletionsInTheTrash();
    void restoreNeverOverwritesAFileThatExistsAgain();
    void twoLinkedNodesLoseTheirLinkOnce();
    void nodeGroupDeletionTakesItsItems();

private:
    void deleteNode(const QString &name);
    // For alpha this gives Source/alpha/alpha.c, relative to the project's directory. In the trash
    // the file has no folder of its own: Source/.trash/alpha.c.
    QString source(const QString &name) const { return QString("Source/%1/%1.c").arg(name); }

    std::unique_ptr<TopologyFixture> m_fixture;
    // Valid only as long as the fixture it was taken from; a test that replaces m_fixture has to
    // set it again.
    PXSystem *m_system = nullptr;
};

void TestTopologyCommands::init()
{
    m_fixture = std::make_unique<TopologyFixture>();
    // Each link takes a port of its own at alpha: p0 leads to beta, p1 to gamma.
    QVERIFY(m_fixture->open(TopologyFixture::node("alpha") + TopologyFixture::node("beta")
                            + TopologyFixture::node("gamma") + TopologyFixture::link("alpha", "p0", "beta", "p0")
                            + TopologyFixture::link("alpha", "p1", "gamma", "p0")));
    m_system = m_fixture->system;
    // Each text names its node, so a file that comes back can be told from the others.
    for (const char *name : {"alpha", "beta", "gamma"})
        m_fixture->files.writeFile(source(name), QByteArray("int ") + name + ";\n");
}

// Runs after a failed test too, so no project stays open into the next one.
void TestTopologyCommands::cleanup()
{
    m_fixture.reset();
}

void TestTopologyCommands::deleteNode(const QString &name)
{
    TopologyNode *item = m_fixture->item(name);
    // push runs the command at once, so the node is gone when this returns, and the stack owns the
    // command from then on.
    m_system->undoStack()->push(new DeleteNodesLinks(m_fixture->scene, {item}, item->links()));
}

void TestTopologyCommands::deleteMovesTheFileToTheTrashAndBack()
{
    // The item and its links are kept to show later that undo brings back these very objects, in
    // the same order, and not new ones.
    TopologyNode *alpha = m_fixture->item("alpha");
    const QList<DiagramLink *> links = alpha->links();
    // Selected on purpose: the undo below must bring the item back unselected.
    alpha->setSelected(true);
    deleteNode("alpha");
    QCOMPARE(m_system->undoStack()->undoText(), QString("Delete"));
    QCOMPARE(m_fixture->fileText("Source/.trash/alpha.c"), QByteArray("int alpha;\n"));
    QVERIFY(!QFileInfo::exists(m_fixture->path("Source/alpha")));
    // The editor is told to close the file under the path it had before the move.
    QCOMPARE(m_fixture->workbench.closed, QStringList{m_fixture->path(source("alpha"))});
    QCOMPARE(alpha->scene(), nullptr);
    QCOMPARE(m_system->links().size(), 0);
    QVERIFY(m_fixture->item("beta")->links().isEmpty());

    // Set up after the deletion, so it counts only what the undo emits: one signal for the whole
    // step, not one for each object restored.
    QSignalSpy objects(m_fixture->scene, &TopologyScene::objectSelected);
    m_system->undoStack()->undo();
    QCOMPARE(m_fixture->fileText(source("alpha")), QByteArray("int alpha;\n"));
    QVERIFY(!QFile::exists(m_fixture->path("Source/.trash/alpha.c")));
    QCOMPARE(alpha->scene(), m_fixture->scene);
    QCOMPARE(alpha->links(), links);
    QCOMPARE(m_system->links().size(), 2);
    QVERIFY(m_fixture->scene->selectedItems().isEmpty());
    QCOMPARE(objects.count(), 1);
}

void TestTopologyCommands::undoAfterASaveBringsTheFileBack()
{
    deleteNode("alpha");
    QVERIFY(m_system->saveSystem(false));
    // The saved description no longer knows alpha, yet its file has to stay in the trash, because
    // the command can still be undone.
    QVERIFY(!m_fixture->files.systemText().contains("alpha"));
    QCOMPARE(m_fixture->fileText("Source/.trash/alpha.c"), QByteArray("int alpha;\n"));
    m_system->undoStack()->undo();
    QCOMPARE(m_fixture->fileText(source("alpha")), QByteArray("int alpha;\n"));
    // Saved again after the undo, nothing is left in the trash.
    deleteNode("beta");
    m_system->undoStack()->undo();
    QVERIFY(m_system->saveSystem(false));
    QVERIFY(QDir(m_fixture->path("Source/.trash")).isEmpty());
}

void TestTopologyCommands::saveRemovesTrashFilesThatNothingHolds()
{
    // A file in the trash that belongs to no command on the stack. The same save must remove it
    // and spare alpha.c.
    m_fixture->files.writeFile("Source/.trash/old.c", "int old;\n");
    deleteNode("alpha");
    QVERIFY(m_system->saveSystem(false));
    QVERIFY(!QFile::exists(m_fixture->path("Source/.trash/old.c")));
    QVERIFY(QFile::exists(m_fixture->path("Source/.trash/alpha.c")));
}

void TestTopologyCommands::commandLeavingTheStackRemovesItsFile()
{
    PXNode *alpha = m_system->node("alpha");
    TopologyNode *item = alpha->diagramItem();
    // Connected while both objects are alive; the spies keep their counts after the objects are
    // gone.
    QSignalSpy nodeFreed(alpha, &QObject::destroyed);
    QSignalSpy itemFreed(item, &QObject::destroyed);
    deleteNode("alpha");
    // Clearing destroys the command while its deletion is in force, so the node and its item,
    // which are no longer in the system or the scene, are freed along with it.
    m_system->undoStack()->clear();
    QVERIFY(!QFile::exists(m_fixture->path("Source/.trash/alpha.c")));
    QCOMPARE(nodeFreed.count(), 1);
    QCOMPARE(itemFreed.count(), 1);
    // Undone before it leaves, it holds nothing and frees nothing.
    deleteNode("beta");
    m_system->undoStack()->undo();
    // A push deletes the undone commands above the current position, which is how the deletion of
    // beta leaves the stack here.
    m_system->undoStack()->push(new QUndoCommand("other"));
    QCOMPARE(m_fixture->fileText(source("beta")), QByteArray("int beta;\n"));
    QVERIFY(m_system->node("beta"));
}

void TestTopologyCommands::closingTheProjectRemovesHeldFiles()
{
    deleteNode("alpha");
    QVERIFY(m_system->saveSystem(false));
    // Closing ends the chance to undo, so the held file goes. The file of beta, never deleted, is
    // left alone.
    m_fixture->files.close();
    QVERIFY(!QFile::exists(m_fixture->path("Source/.trash/alpha.c")));
    QVERIFY(!QFile::exists(m_fixture->path(source("alpha"))));
    QVERIFY(QFile::exists(m_fixture->path(source("beta"))));
}

void TestTopologyCommands::discardingKeepsSavedDeletionsInTheTrash()
{
    deleteNode("alpha");
    QVERIFY(m_system->saveSystem(false));
    // The save lies between the two deletions, so on the stack only this one counts as unsaved.
    deleteNode("beta");
    // The recorder answers the question about unsaved changes with No: maybeSave then discards
    // them and still gives true.
    m_fixture->prompt.answer = PXPrompt::No;
    QVERIFY(m_system->project()->maybeSave());
    // The unsaved deletion is taken back, the saved one stays.
    QCOMPARE(m_fixture->fileText(source("beta")), QByteArray("int beta;\n"));
    QVERIFY(!QFile::exists(m_fixture->path(source("alpha"))));
    m_fixture->files.close();
    QVERIFY(!QFile::exists(m_fixture->path("Source/.trash/alpha.c")));
    QCOMPARE(m_fixture->fileText(source("beta")), QByteArray("int beta;\n"));
}

void TestTopologyCommands::restoreNeverOverwritesAFileThatExistsAgain()
{
    deleteNode("alpha");
    // A new file takes the old path while the deleted one lies in the trash. The undo must bring
    // back the node but leave both files where they are, so that neither text is lost.
    m_fixture->files.writeFile(source("alpha"), "int newer;\n");
    m_system->undoStack()->undo();
    QCOMPARE(m_fixture->fileText(source("alpha")), QByteArray("int newer;\n"));
    QCOMPARE(m_fixture->fileText("Source/.trash/alpha.c"), QByteArray("int alpha;\n"));
    QVERIFY(m_system->node("alpha"));
    // Nor does discarding the changes.
    m_fixture->prompt.answer = PXPrompt::No;
    QVERIFY(m_system->project()->maybeSave());
    QCOMPARE(m_fixture->fileText(source("alpha")), QByteArray("int newer;\n"));
}

void TestTopologyCommands::twoLinkedNodesLoseTheirLinkOnce()
{
    QSignalSpy removed(m_system, &PXSystem::linkRemoved);
    TopologyNode *alpha = m_fixture->item("alpha");
    TopologyNode *beta = m_fixture->item("beta");
    m_fixture->scene->clearSelection();
    alpha->setSelected(true);
    beta->setSelected(true);
    m_fixture->scene->deleteSelected();
    // Two links, though the deleted nodes have three link ends between them: the link from alpha
    // to beta is found at both nodes and must be removed just once.
    QCOMPARE(removed.count(), 2);
    QCOMPARE(m_system->nodes().size(), 1);
    QVERIFY(m_fixture->item("gamma")->links().isEmpty());
    m_system->undoStack()->undo();
    QCOMPARE(m_system->links().size(), 2);
    QCOMPARE(alpha->links().size(), 2);
    QCOMPARE(m_fixture->item("gamma")->links().size(), 1);
}

void TestTopologyCommands::nodeGroupDeletionTakesItsItems()
{
    // Replaces the project opened by init with the sample system, which has a node group.
    m_fixture = std::make_unique<TopologyFixture>();
    QVERIFY(m_fixture->openSystem(TopologyFixture::sampleSystem()));
    m_system = m_fixture->system;
    for (const char *member : {"Board:cpu0", "Board:cpu1"}) {
        for (PXEntity *entity : m_system->entitiesOn(member)) {
            // Taking an entity out of the system does not destroy it, so it is deleted here. With
            // the members emptied, the deletion below has only nodes and links to take along.
            m_system->removeEntity(entity);
            delete entity;
        }
    }
    KDNodeGroup *board = m_system->nodeGroups().first();
    TopologyNode *cpu0 = m_fixture->item("Board:cpu0");
    TopologyNode *gateway = m_fixture->item("Gateway");
    QCOMPARE(gateway->links().size(), 2);
    m_system->undoStack()->push(new DeleteNodeGroup(m_fixture->scene, board));
    QCOMPARE(cpu0->scene(), nullptr);
    // One of Gateway's two links led into the group and goes with it; the other stays.
    QCOMPARE(gateway->links().size(), 1);
    // The deleted group still holds its inner link, whose item has merely left the scene, ready
    // for the undo.
    QCOMPARE(board->links().first()->diagramItem()->scene(), nullptr);
    m_system->undoStack()->undo();
    QCOMPARE(cpu0->scene(), m_fixture->scene);
    QCOMPARE(gateway->links().size(), 2);
    QCOMPARE(cpu0->links().size(), 2);
    // Compared by pointer: the undo puts the same group back.
    QCOMPARE(m_system->nodeGroups(), QList<KDNodeGroup *>{board});
}

QTEST_MAIN(TestTopologyCommands)
#include "tst_TopologyCommands.moc"
