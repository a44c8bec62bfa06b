/*
 * Puts main files into Source and Source/.trash of a project opened by a fixture, lets the project
 * or PXSourceTrash move them, and then looks at what is left on disk. The first test goes through
 * maybeSave, where the answer No brings the files back; the second calls moveIn and moveOut
 * directly for nodes of the open system.
 */
#include "PromptRecorder.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXSourceTrash.h"
#include "project/PXSystem.h"
#include "SystemFixture.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <QtTest>

// Discarding the changes of a session moves the main files of deleted nodes back.
class TestPXProjectTrash : public QObject
{
    Q_OBJECT

private slots:
    void restoresIntoExistingAndMissingFolders();
    void nodeNamedLikeTheSourceFolderLeavesNoEmptyFolder();
};

void TestPXProjectTrash::restoresIntoExistingAndMissingFolders()
{
    PromptRecorder prompt;
    SystemFixture fixture;
    PXProject *project = fixture.open("<system rtosDir=\"@RTOS@\" version=\"1.8.0\"/>");
    QVERIFY(project);
    // Gateway's folder already exists and holds an unrelated file, while Monitor has no folder, so
    // the loop below covers both a move into an existing folder and one that must create it.
    fixture.writeFile("Source/Gateway/notes.txt", "kept\n");
    fixture.writeFile("Source/.trash/Gateway.c", "int gateway;\n");
    fixture.writeFile("Source/.trash/Monitor.c", "int monitor;\n");
    // A pushed command takes the undo stack out of its clean state, standing for an edit of the
    // session that the answer No discards.
    project->system()->undoStack()->push(new QUndoCommand("edit"));

    prompt.answer = PXPrompt::No;
    QVERIFY(project->maybeSave());
    for (const char *node : {"Gateway", "Monitor"}) {
        // For Gateway this gives Source/Gateway/Gateway.c, which must hold "int gateway;" again.
        QFile restored(fixture.path(QString("Source/%1/%1.c").arg(node)));
        QVERIFY2(restored.open(QIODevice::ReadOnly), node);
        QCOMPARE(restored.readAll(), QString("int %1;\n").arg(QString(node).toLower()).toUtf8());
        QVERIFY(!QFile::exists(fixture.path(QString("Source/.trash/%1.c").arg(node))));
    }
    QVERIFY(QFile::exists(fixture.path("Source/Gateway/notes.txt")));
}

// The Source folder is told from a node's folder by its path: a node whose name
// ends in "Source" is no exception, and its emptied folder goes with its file.
void TestPXProjectTrash::nodeNamedLikeTheSourceFolderLeavesNoEmptyFolder()
{
    PromptRecorder prompt;
    SystemFixture fixture;
    PXProject *project = fixture.open("<system rtosDir=\"@RTOS@\" version=\"1.8.0\">"
                                      "<node name=\"PowerSource\" type=\"posix32\"/>"
                                      "<node name=\"Source\" type=\"posix32\"/></system>");
    QVERIFY(project);
    PXSystem *system = project->system();
    fixture.writeFile("Source/PowerSource/PowerSource.c", "int power;\n");
    fixture.writeFile("Source/Source/Source.c", "int source;\n");
    // The extra file keeps Source/Source from being empty, so moveIn must leave that folder in
    // place.
    fixture.writeFile("Source/Source/notes.txt", "kept\n");
    const PXSourceTrash trash(system);

    trash.moveIn(system->node("PowerSource"));
    QVERIFY(!QFileInfo::exists(fixture.path("Source/PowerSource")));
    QVERIFY(QFileInfo(fixture.path("Source")).isDir());
    QVERIFY(QFile::exists(fixture.path("Source/.trash/PowerSource.c")));
    trash.moveIn(system->node("Source"));
    QVERIFY(QFile::exists(fixture.path("Source/Source/notes.txt")));
    QVERIFY(QFile::exists(fixture.path("Source/.trash/Source.c")));

    // The folder went with its file above, so moveOut has to create it again.
    trash.moveOut(system->node("PowerSource"));
    QFile restored(fixture.path("Source/PowerSource/PowerSource.c"));
    QVERIFY(restored.open(QIODevice::ReadOnly));
    QCOMPARE(restored.readAll(), QByteArray("int power;\n"));
    // Neither direction may put a question or a message to the user.
    QVERIFY(prompt.calls.isEmpty());
}

QTEST_MAIN(TestPXProjectTrash)
#include "tst_PXProjectTrash.moc"
