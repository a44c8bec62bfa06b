// A save of the system does not silently overwrite what another program (or
// another designer on the same project) wrote since the system was read or
// saved: it asks, once for all the files that changed, and No keeps the system
// modified and the files as the other program left them.
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyNode.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QUndoCommand>
#include <QUndoStack>
#include <QtTest>

#include <sys/stat.h>
#include <utime.h>

class TestOutsideChanges : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(SystemFixture::copyTree(SAMPLE_PROJECTS_DIR "/conveyor", m_dir->path()));
        m_prompt = std::make_unique<PromptRecorder>();
    }

    void changedFileIsAsked_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("overwrite");
        for (const char *file : {"conveyor.system", "conveyor.system.topology.map", "conveyor.system.application.map"}) {
            QTest::addRow("%s, No", file) << QString(file) << false;
            QTest::addRow("%s, Yes", file) << QString(file) << true;
        }
    }

    void changedFileIsAsked()
    {
        QFETCH(QString, file);
        QFETCH(bool, overwrite);
        PXProject project;
        QVERIFY(project.load(projectFile()));
        // The project has no position files until its first save.
        project.system()->undoStack()->push(new QUndoCommand("edit"));
        QVERIFY(project.system()->saveSystem(false));
        const QString changed = path("Configuration/" + file);
        const QByteArray outside = SystemFixture::readAll(changed) + "\n";
        SystemFixture::writeAll(changed, outside);
        const QMap<QString, QByteArray> before = configuration();
        project.system()->undoStack()->push(new QUndoCommand("edit"));
        m_prompt->answer = overwrite ? PXPrompt::Yes : PXPrompt::No;

        QCOMPARE(project.system()->saveSystem(false), overwrite);
        QCOMPARE(m_prompt->calls, QStringList{"question|Korvel|The file " + changed
                                              + " has been changed outside Korvel since Korvel last read or saved "
                                                "it.\nDo you want to overwrite it?"});
        QCOMPARE(project.system()->isModified(), !overwrite);
        if (!overwrite) {
            QCOMPARE(configuration(), before);
            return;
        }
        QVERIFY(SystemFixture::readAll(changed) != outside);
        // What was written is known: the next save asks nothing.
        m_prompt->calls.clear();
        project.system()->undoStack()->push(new QUndoCommand("edit"));
        QVERIFY(project.system()->saveSystem(false));
        QCOMPARE(m_prompt->calls, QStringList());
    }

    // A file that another program wrote with the bytes it had, only touched, or
    // removed holds nothing a save would lose.
    void unchangedFileIsNotAsked_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("untouched") << "";
        QTest::newRow("touched") << "touch";
        QTest::newRow("written again alike") << "rewrite";
        QTest::newRow("removed") << "remove";
    }

    void unchangedFileIsNotAsked()
    {
        QFETCH(QString, change);
        PXProject project;
        QVERIFY(project.load(projectFile()));
        const QString system = path("Configuration/conveyor.system");
        const QByteArray bytes = SystemFixture::readAll(system);
        if (change == "touch") {
            const struct utimbuf later = {std::time(nullptr) + 60, std::time(nullptr) + 60};
            QCOMPARE(::utime(QFile::encodeName(system).constData(), &later), 0);
        } else if (change == "rewrite") {
            QVERIFY(QFile::remove(system));
            SystemFixture::writeAll(system, bytes);
        } else if (change == "remove") {
            QVERIFY(QFile::remove(system));
        }
        // An edit of Korvel's own, so that the save writes other bytes.
        project.system()->setValue("systemVersion", "9.9");
        project.system()->undoStack()->push(new QUndoCommand("edit"));
        QVERIFY(project.system()->saveSystem(false));
        QCOMPARE(m_prompt->calls, QStringList());
        QVERIFY(SystemFixture::readAll(system).contains("systemVersion=\"9.9\""));
    }

    // Two designers on one project that has no position files yet: the second
    // save asks before it overwrites the diagram move of the first, and No
    // leaves the first one's positions.
    void twoProjectsOnOneFolder()
    {
        PXProject first;
        PXProject second;
        QVERIFY(first.load(projectFile()));
        QVERIFY(second.load(projectFile()));
        const QString map = path("Configuration/conveyor.system.topology.map");
        moveFirstNode(first, 40);
        QVERIFY(first.system()->saveSystem(false));
        QCOMPARE(m_prompt->calls, QStringList());
        const QByteArray firstMap = SystemFixture::readAll(map);

        moveFirstNode(second, -40);
        m_prompt->answer = PXPrompt::No;
        QVERIFY(!second.system()->saveSystem(false));
        const QString question = "question|Korvel|The file " + map
            + " has been changed outside Korvel since Korvel last read or saved it.\nDo you want to overwrite it?";
        QCOMPARE(m_prompt->calls, QStringList{question});
        QVERIFY(second.system()->isModified());
        QCOMPARE(SystemFixture::readAll(map), firstMap);

        m_prompt->answer = PXPrompt::Yes;
        QVERIFY(second.system()->saveSystem(false));
        QCOMPARE(m_prompt->calls, (QStringList{question, question}));
        QVERIFY(SystemFixture::readAll(map) != firstMap);
        // And now the first one is the one that asks.
        m_prompt->calls.clear();
        m_prompt->answer = PXPrompt::No;
        moveFirstNode(first, 80);
        QVERIFY(!first.system()->saveSystem(false));
        QCOMPARE(m_prompt->calls.size(), 1);
    }

    // Several changed files make one question naming them all.
    void severalChangedFilesAreAskedOnce()
    {
        PXProject project;
        QVERIFY(project.load(projectFile()));
        const QStringList changed{path("Configuration/conveyor.system"),
                                  path("Configuration/conveyor.system.application.map")};
        for (const QString &file : changed)
            SystemFixture::writeAll(file, SystemFixture::readAll(file) + "\n");
        project.system()->undoStack()->push(new QUndoCommand("edit"));
        m_prompt->answer = PXPrompt::No;
        QVERIFY(!project.system()->saveSystem(false));
        QCOMPARE(m_prompt->calls,
                 QStringList{"question|Korvel|These files have been changed outside Korvel since Korvel last read or "
                             "saved them:\n"
                             + changed.join('\n') + "\nDo you want to overwrite them?"});
    }

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    QString projectFile() const { return path("conveyor.tnx"); }

    QMap<QString, QByteArray> configuration() const
    {
        QMap<QString, QByteArray> files;
        const QDir folder(path("Configuration"));
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
            files.insert(name, SystemFixture::readAll(folder.filePath(name)));
        return files;
    }

    static void moveFirstNode(PXProject &project, qreal by)
    {
        project.system()->nodes().first()->diagramItem()->moveBy(by, 0);
        project.system()->undoStack()->push(new QUndoCommand("move"));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PromptRecorder> m_prompt;
};

QTEST_MAIN(TestOutsideChanges)
#include "tst_OutsideChanges.moc"
