// A save of many files stays one unit when the designer is ended in the middle
// of it. A designer renames a hub that many sources call and saves, and is
// killed (SIGKILL, as by a crash or a power cut) or signalled (SIGTERM, SIGINT,
// SIGHUP) at points all through the save: while it writes the files beside
// their places, while it records which goes where, and while they take their
// places. Opening the project afterwards finds every file entirely old, or every
// file entirely new, and no file of the save left beside them; it says so when
// it finished the save itself.
#include "BackgroundProgram.h"
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// The sources that call the hub Levels besides sluice.c.
const int gateSources = 8;
// The files a save of the rename writes: the system description, its two
// position files, sluice.c and the gates.
const int savedFiles = 3 + 1 + gateSources;

// The harbour project in the folder, its hub Levels called by sluice.c and by
// eight more sources of the same body, saved once as the designer saves it.
bool makeProject(const QString &folder)
{
    if (!SystemFixture::copyTree(SAMPLE_PROJECTS_DIR "/harbour", folder))
        return false;
    const QByteArray sluice = "<sourceFile value=\"Source/Locks/sluice.c\" />";
    QByteArray sources = sluice;
    for (int gate = 1; gate <= gateSources; ++gate) {
        const QByteArray name = "gate" + QByteArray::number(gate);
        SystemFixture::writeAll(folder + "/Source/Locks/" + name + ".c",
                                "#include <L1_api.h>\n\nvoid Gate" + QByteArray::number(gate)
                                    + "(void)\n{\n    L1_PutPacket(Levels, L1_INFINITE_TIMEOUT);\n}\n");
        sources += "\n        <sourceFile value=\"Source/Locks/" + name + ".c\" />";
    }
    const QString systemPath = folder + "/Configuration/harbour.system";
    SystemFixture::writeAll(systemPath, SystemFixture::readAll(systemPath).replace(sluice, sources));
    PXProject project;
    return project.load(folder + "/harbour.tnx") && project.system()->saveSystem(true);
}

// Runs the designer that renames the hub Levels to Depths in the project in the
// folder and saves; it stops where the environment says.
std::unique_ptr<BackgroundProgram> startRenaming(const QString &folder, const std::string &stopPoint = std::string())
{
    const std::string project = QFile::encodeName(folder + "/harbour.tnx").toStdString();
    std::vector<std::string> environment;
    if (!stopPoint.empty())
        environment.push_back(stopPoint);
    return std::make_unique<BackgroundProgram>(RENAMING_DESIGNER, std::vector<std::string>{project, "Levels", "Depths"},
                                               QFile::encodeName(folder).toStdString(), environment);
}

QString completed(int placed)
{
    return QString("information|Korvel|The last save of this project was cut short after it had written all its "
                   "files, before all of them had taken their places. It has been completed now: %1 of its %2 files "
                   "took their places, and the project is as that save left it.")
        .arg(placed)
        .arg(savedFiles);
}

} // namespace

class TestInterruptedSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endedAnywhereTheSaveIsOneUnit_data();
    void endedAnywhereTheSaveIsOneUnit();

private:
    QTemporaryDir m_dir;
    // The project as saved before the rename, and as the rename's save leaves it.
    QMap<QString, QByteArray> m_old;
    QMap<QString, QByteArray> m_new;
};

void TestInterruptedSave::initTestCase()
{
    PromptRecorder prompt;
    const QString folder = m_dir.filePath("reference");
    QVERIFY(makeProject(folder));
    m_old = SystemFixture::tree(folder);
    const std::unique_ptr<BackgroundProgram> designer = startRenaming(folder);
    designer->wait();
    QVERIFY2(designer->exitCode() == 0, designer->err().c_str());
    m_new = SystemFixture::tree(folder);
    // Every file of the save has changed but the topology's positions, which name no hub.
    QStringList changed;
    for (auto file = m_new.cbegin(); file != m_new.cend(); ++file) {
        if (m_old.value(file.key()) != file.value())
            changed << file.key();
    }
    QCOMPARE(changed.size(), savedFiles - 1);
    QVERIFY(!changed.contains("Configuration/harbour.system.topology.map"));
    QCOMPARE(prompt.calls, QStringList());
}

void TestInterruptedSave::endedAnywhereTheSaveIsOneUnit_data()
{
    QTest::addColumn<QString>("stopPoint");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("told");
    // Where the save stops: the temporary files come first, one for each file
    // and the record's last; then one flush of the file system puts the files on
    // the disk, the record is flushed and renamed into place and its folder
    // flushed; the files take their places one rename each, and a last flush
    // puts that on the disk before the record goes.
    const QString first = QString::fromStdString(stopAtTemporary(1));
    const QString amongStaged = QString::fromStdString(stopAtTemporary(savedFiles / 2));
    const QString staged = QString::fromStdString(stopAtFlush(1));
    const QString recording = QString::fromStdString(stopAtFlush(2));
    const QString recorded = QString::fromStdString(stopAtRename(2));
    const QString amongRenames = QString::fromStdString(stopAtRename(2 + savedFiles / 2));
    const QString lastRename = QString::fromStdString(stopAtRename(1 + savedFiles));
    const QString afterLast = QString::fromStdString(stopAtFlush(4));
    QTest::newRow("killed before staging") << first << SIGKILL << false << QString();
    QTest::newRow("killed among the staged files") << amongStaged << SIGKILL << false << QString();
    QTest::newRow("killed before the files are flushed") << staged << SIGKILL << false << QString();
    QTest::newRow("killed while recording") << recording << SIGKILL << false << QString();
    QTest::newRow("killed after the record") << recorded << SIGKILL << true << completed(savedFiles);
    QTest::newRow("killed among the renames") << amongRenames << SIGKILL << true << completed(savedFiles / 2);
    QTest::newRow("killed before the last rename") << lastRename << SIGKILL << true << completed(1);
    QTest::newRow("killed after the last rename") << afterLast << SIGKILL << true << QString();
    // The ending signals remove the files of the save before the record is
    // there, and wait for the last file to take its place once it is.
    QTest::newRow("terminated among the staged files") << amongStaged << SIGTERM << false << QString();
    QTest::newRow("terminated while recording") << recording << SIGTERM << false << QString();
    QTest::newRow("terminated after the record") << recorded << SIGTERM << true << QString();
    QTest::newRow("terminated among the renames") << amongRenames << SIGTERM << true << QString();
    QTest::newRow("interrupted among the staged files") << amongStaged << SIGINT << false << QString();
    QTest::newRow("hung up among the renames") << amongRenames << SIGHUP << true << QString();
}

void TestInterruptedSave::endedAnywhereTheSaveIsOneUnit()
{
    QFETCH(QString, stopPoint);
    QFETCH(int, signalNumber);
    QFETCH(bool, saved);
    QFETCH(QString, told);
    QTemporaryDir dir;
    const QString folder = dir.filePath("harbour");
    {
        PromptRecorder prompt;
        QVERIFY(makeProject(folder));
    }
    QCOMPARE(SystemFixture::tree(folder), m_old);
    const std::unique_ptr<BackgroundProgram> designer = startRenaming(folder, stopPoint.toStdString());
    QVERIFY2(designer->waitUntilStopped(), designer->err().c_str());
    designer->signal(signalNumber);
    designer->wait();
    QCOMPARE(designer->endSignal(), signalNumber);
    // Only a kill leaves anything for the next open to do.
    if (signalNumber != SIGKILL)
        QCOMPARE(SystemFixture::tree(folder), saved ? m_new : m_old);

    PromptRecorder prompt;
    PXProject project;
    QVERIFY(project.load(folder + "/harbour.tnx"));
    QCOMPARE(prompt.calls, told.isEmpty() ? QStringList() : QStringList(told));
    QCOMPARE(SystemFixture::tree(folder), saved ? m_new : m_old);
    QCOMPARE(project.system()->entity(saved ? "Depths" : "Levels") != nullptr, true);
    QVERIFY(!project.system()->isModified());
}

QTEST_MAIN(TestInterruptedSave)
#include "tst_InterruptedSave.moc"
