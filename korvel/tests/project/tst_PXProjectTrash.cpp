#include "PromptRecorder.h"
#include "project/PXProject.h"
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
};

void TestPXProjectTrash::restoresIntoExistingAndMissingFolders()
{
    PromptRecorder prompt;
    SystemFixture fixture;
    PXProject *project = fixture.open("<system rtosDir=\"@RTOS@\" version=\"1.8.0\"/>");
    QVERIFY(project);
    fixture.writeFile("Source/Gateway/notes.txt", "kept\n");
    fixture.writeFile("Source/.trash/Gateway.c", "int gateway;\n");
    fixture.writeFile("Source/.trash/Monitor.c", "int monitor;\n");
    project->system()->undoStack()->push(new QUndoCommand("edit"));

    prompt.answer = PXPrompt::No;
    QVERIFY(project->maybeSave());
    for (const char *node : {"Gateway", "Monitor"}) {
        QFile restored(fixture.path(QString("Source/%1/%1.c").arg(node)));
        QVERIFY2(restored.open(QIODevice::ReadOnly), node);
        QCOMPARE(restored.readAll(), QString("int %1;\n").arg(QString(node).toLower()).toUtf8());
        QVERIFY(!QFile::exists(fixture.path(QString("Source/.trash/%1.c").arg(node))));
    }
    QVERIFY(QFile::exists(fixture.path("Source/Gateway/notes.txt")));
}

QTEST_MAIN(TestPXProjectTrash)
#include "tst_PXProjectTrash.moc"
