// A Save Project As cut short by a signal takes away what it made, as a failed
// one does, so that the same folder can be chosen again; the project copied stays
// as it was. A designer saves a project of a few hundred sources as a new folder
// two levels below one that exists, and is signalled (SIGTERM, SIGINT, SIGHUP,
// SIGQUIT, SIGPIPE, SIGXCPU) while the wizard is open, while it copies the files,
// and while it writes the project file and the system description in the copy.
// Afterwards the folder that existed holds only what it held before, the wizard
// accepts the folder again, and a folder outside that the project links to is
// untouched. A copy that was complete and opened stays. What SIGKILL leaves (no
// handler runs) is a folder that the wizard refuses.
//
// KORVEL_SAVEAS_SWEEP set ("k/n" for the k-th of n shards) runs instead every
// stop point of the command (each file copied, each temporary file, rename and
// flush of the saves) with each of those signals and SIGKILL; each member prints
// a line "member|<point>|<signal>|<left>|<right or what was wrong>"
// (scripts/interrupted-saveas-sweep.sh).
#include "BackgroundProgram.h"
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "dialog/ProjectLocationPage.h"
#include "dialog/ProjectWizards.h"
#include "project/PXProject.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// The sources added to the sample project.
const int addedSources = 300;
// The temporary files, renames and flushes of the saves that end the command,
// and a few more: a stop point past the last is never reached.
const int savePoints = 12;

const char directoryExists[] = "Directory already exists.\nSelect another directory";

QString signalName(int signalNumber)
{
    return QString::fromLatin1(sigabbrev_np(signalNumber));
}

// Every file (and link) under the folder, relative to it; folders are left out.
QStringList filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size() + 1);
    files.sort();
    return files;
}

// What the wizard says of the folder as the location of a copy of the project:
// empty when it accepts it.
QString wizardRefusal(const QString &projectFolder, const QString &copyFolder)
{
    PromptRecorder prompt;
    SaveProjectAsWizard wizard(projectFolder);
    wizard.locationPage()->nameField()->setText(QFileInfo(copyFolder).fileName());
    wizard.locationPage()->locationField()->setText(copyFolder);
    if (wizard.locationPage()->validatePage())
        return QString();
    return prompt.calls.value(0).section(QLatin1Char('|'), 2);
}

// One line of the sweep for a member: where it stopped, by which signal, what
// it left and whether that was right.
void printMember(const QString &stopPoint, int signalNumber, const QString &left, const QString &verdict)
{
    std::printf("member|%s|%s|%s|%s\n", qPrintable(stopPoint), qPrintable(signalName(signalNumber)), qPrintable(left),
                qPrintable(QString(verdict).replace('\n', ' ')));
    std::fflush(stdout);
}

} // namespace

class TestInterruptedSaveAs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void endedAnywhereTheCopyGoes_data();
    void endedAnywhereTheCopyGoes();
    void takingBackFollowsNoLink();

private:
    // A designer stopped at the stop point and ended by the signal: how many
    // files the copy held at the stop, and what it left: "gone", "complete" (the
    // project file, the system description and every source), "partial" (less),
    // "not stopped" when the command never came to the stop point, or "failed"
    // with what went wrong.
    struct Run
    {
        int filesAtStop = -1;
        QString left;
        QString failure;
    };
    Run runDesigner(const QString &stopPoint, int signalNumber, const std::function<void()> &whileStopped = nullptr);
    void addSweep();

    QTemporaryDir m_dir;
    QString m_project;
    QString m_projectFolder;
    QString m_outside;
    // The folder that exists above the copy, and the copy's folder and project file.
    QString m_above;
    QString m_copyFolder;
    QString m_copyPath;
    // The files that the copy takes along.
    int m_copiedFiles = 0;
    QMap<QString, QByteArray> m_original;
    QMap<QString, QByteArray> m_outsideFiles;
};

void TestInterruptedSaveAs::initTestCase()
{
    // The designer takes SIGINT and SIGQUIT as a user's does, even when a shell
    // started this test in the background, where they are ignored.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    QVERIFY(m_dir.isValid());
    m_projectFolder = m_dir.filePath("project/sample");
    QVERIFY(SystemFixture::copyTree(SAMPLE_PROJECTS_DIR "/sample", m_projectFolder));
    m_project = m_projectFolder + "/sample.tnx";
    for (int source = 1; source <= addedSources; ++source) {
        const QByteArray name = "added" + QByteArray::number(source);
        SystemFixture::writeAll(m_projectFolder + "/Source/Added/" + name + ".c",
                                "#include <L1_api.h>\n\nvoid " + name + "(void)\n{\n}\n");
    }
    // A folder outside that the project reaches through a link: the copy holds
    // the link, and taking the copy back never reaches through it.
    m_outside = m_dir.filePath("outside");
    SystemFixture::writeAll(m_outside + "/shared.c", "int shared;\n");
    QVERIFY(QFile::link(m_outside, m_projectFolder + "/Source/Shared"));
    m_outsideFiles = SystemFixture::tree(m_outside);
    {
        // The first open writes the Makefile.
        PromptRecorder prompt;
        PXProject project;
        QVERIFY(project.load(m_project));
        QCOMPARE(prompt.calls, QStringList());
    }
    m_original = SystemFixture::tree(m_projectFolder);
    m_copiedFiles = filesIn(m_projectFolder + "/Source").size() + filesIn(m_projectFolder + "/Include").size();
    QVERIFY(m_copiedFiles > addedSources);
    m_above = m_dir.filePath("copies");
    m_copyFolder = m_above + "/deeper/copy";
    m_copyPath = m_copyFolder + "/copy.tnx";
}

void TestInterruptedSaveAs::init()
{
    QDir(m_above).removeRecursively();
    SystemFixture::writeAll(m_above + "/before.txt", "was there before\n");
}

void TestInterruptedSaveAs::endedAnywhereTheCopyGoes_data()
{
    QTest::addColumn<QString>("stopPoint");
    QTest::addColumn<int>("signalNumber");
    // How many files the copy holds when the designer stops; -1: not checked.
    QTest::addColumn<int>("filesAtStop");
    QTest::addColumn<QString>("left");
    if (qEnvironmentVariableIsSet("KORVEL_SAVEAS_SWEEP")) {
        addSweep();
        return;
    }
    const auto temporary = [](int n) { return QString::fromStdString(stopAtTemporary(n)); };
    const int all = m_copiedFiles;
    // The copy makes a temporary file for each file it copies, and has copied
    // the files before; then the saves make one for the project file, one for
    // the Makefile, and one for each file of the system's save and its record.
    QTest::newRow("terminated in the wizard") << "STOP_IN_WIZARD=1" << int(SIGTERM) << 0 << "gone";
    QTest::newRow("terminated at the first file") << temporary(1) << int(SIGTERM) << 0 << "gone";
    QTest::newRow("interrupted among the files") << temporary(all / 2) << int(SIGINT) << all / 2 - 1 << "gone";
    QTest::newRow("hung up at the last file") << temporary(all) << int(SIGHUP) << all - 1 << "gone";
    QTest::newRow("quit among the files") << temporary(all / 3) << int(SIGQUIT) << all / 3 - 1 << "gone";
    QTest::newRow("a broken pipe among the files") << temporary(all / 4) << int(SIGPIPE) << all / 4 - 1 << "gone";
    QTest::newRow("out of processor time among the files") << temporary(all / 5) << int(SIGXCPU) << all / 5 - 1
                                                           << "gone";
    QTest::newRow("terminated while the project file is written") << temporary(all + 1) << int(SIGTERM) << all
                                                                  << "gone";
    QTest::newRow("terminated while the system description is written") << temporary(all + 3) << int(SIGTERM)
                                                                        << -1 << "gone";
    QTest::newRow("hung up while the saved files take their places") << QString::fromStdString(stopAtRename(4))
                                                                     << int(SIGHUP) << -1 << "gone";
    QTest::newRow("terminated once the copy is open") << "STOP_WHEN_OPEN=1" << int(SIGTERM) << -1 << "complete";
    QTest::newRow("killed among the files") << temporary(all / 2) << int(SIGKILL) << all / 2 - 1 << "partial";
}

void TestInterruptedSaveAs::addSweep()
{
    // "k/n": the members whose number leaves k when divided by n.
    const QStringList shard = qEnvironmentVariable("KORVEL_SAVEAS_SWEEP").split('/');
    const int shards = shard.size() == 2 ? qMax(1, shard.at(1).toInt()) : 1;
    const int ours = shard.size() == 2 ? shard.at(0).toInt() : 0;
    QStringList points;
    for (int n = 1; n <= m_copiedFiles + savePoints; ++n)
        points << QString::fromStdString(stopAtTemporary(n));
    for (int n = 1; n <= savePoints; ++n)
        points << QString::fromStdString(stopAtRename(n)) << QString::fromStdString(stopAtFlush(n));
    int member = 0;
    for (const QString &point : qAsConst(points)) {
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGXCPU, SIGKILL}) {
            if (member++ % shards == ours)
                QTest::addRow("%s %s", qPrintable(point), qPrintable(signalName(signalNumber)))
                    << point << signalNumber << -1 << (signalNumber == SIGKILL ? "any" : "gone");
        }
    }
}

TestInterruptedSaveAs::Run TestInterruptedSaveAs::runDesigner(const QString &stopPoint, int signalNumber,
                                                              const std::function<void()> &whileStopped)
{
    Run run;
    BackgroundProgram designer(COPYING_DESIGNER,
                               {QFile::encodeName(m_project).toStdString(), QFile::encodeName(m_copyPath).toStdString()},
                               QFile::encodeName(m_projectFolder).toStdString(), {stopPoint.toStdString()});
    if (!designer.waitUntilStopped()) {
        run.left = designer.exitCode() == 0 ? "not stopped" : "failed";
        run.failure = QString::fromStdString(designer.err());
        return run;
    }
    run.filesAtStop = filesIn(m_copyFolder).size();
    if (whileStopped)
        whileStopped();
    designer.signal(signalNumber);
    designer.wait();
    if (designer.endSignal() != signalNumber) {
        run.left = "failed";
        run.failure = QStringLiteral("ended by signal %1, exit code %2: %3")
                          .arg(designer.endSignal())
                          .arg(designer.exitCode())
                          .arg(QString::fromStdString(designer.err()));
    } else if (!QFileInfo::exists(m_above + "/deeper")) {
        run.left = "gone";
    } else {
        const bool whole = QFileInfo::exists(m_copyPath)
                           && QFileInfo::exists(m_copyFolder + "/Configuration/copy.system")
                           && SystemFixture::tree(m_copyFolder + "/Source") == SystemFixture::tree(m_projectFolder + "/Source");
        run.left = whole ? "complete" : "partial";
    }
    return run;
}

void TestInterruptedSaveAs::endedAnywhereTheCopyGoes()
{
    QFETCH(QString, stopPoint);
    QFETCH(int, signalNumber);
    QFETCH(int, filesAtStop);
    QFETCH(QString, left);
    const bool sweep = qEnvironmentVariableIsSet("KORVEL_SAVEAS_SWEEP");
    const Run run = runDesigner(stopPoint, signalNumber);
    if (sweep && run.left == "not stopped") {
        printMember(stopPoint, signalNumber, "not reached", "right");
        QSKIP("the command ends before this stop point");
    }
    const QString refusal = wizardRefusal(m_projectFolder, m_copyFolder);
    QStringList wrong;
    if (run.left == "failed" || run.left == "not stopped")
        wrong << run.left + ": " + run.failure.left(2000);
    if (filesAtStop >= 0 && run.filesAtStop != filesAtStop)
        wrong << QStringLiteral("the copy held %1 files at the stop, not %2").arg(run.filesAtStop).arg(filesAtStop);
    if (run.left != left && left != "any")
        wrong << "left " + run.left + ", not " + left;
    if (SystemFixture::tree(m_projectFolder) != m_original)
        wrong << "the project copied changed";
    if (SystemFixture::tree(m_outside) != m_outsideFiles)
        wrong << "the folder outside changed";
    if (run.left == "gone" && filesIn(m_above) != QStringList{"before.txt"})
        wrong << "the folder above holds " + filesIn(m_above).join(' ');
    if (refusal != (run.left == "gone" ? QString() : QString(directoryExists)))
        wrong << "the wizard says: " + refusal;
    if (sweep)
        printMember(stopPoint, signalNumber, run.left, wrong.isEmpty() ? QStringLiteral("right") : wrong.join("; "));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
}

// Another program moves a folder of the copy away and puts a link to a folder
// elsewhere in its place: the taking back after the signal removes nothing there,
// nor in the folder moved, which is no longer where the copy made it.
void TestInterruptedSaveAs::takingBackFollowsNoLink()
{
    const QString victim = m_dir.filePath("victim");
    SystemFixture::writeAll(victim + "/added1.c", "theirs\n");
    const QMap<QString, QByteArray> victimFiles = SystemFixture::tree(victim);
    const Run run = runDesigner(QString::fromStdString(stopAtTemporary(m_copiedFiles / 2)), SIGTERM, [&] {
        QVERIFY(QFile::rename(m_copyFolder + "/Source/Added", m_copyFolder + "/Source/Added.moved"));
        QVERIFY(QFile::link(victim, m_copyFolder + "/Source/Added"));
    });
    QCOMPARE(SystemFixture::tree(victim), victimFiles);
    QCOMPARE(run.left, QStringLiteral("partial"));
    QVERIFY(QFileInfo(m_copyFolder + "/Source/Added").isSymLink());
    QVERIFY(QFileInfo::exists(m_copyFolder + "/Source/Added.moved/added1.c"));
    QCOMPARE(SystemFixture::tree(m_projectFolder), m_original);
    QCOMPARE(SystemFixture::tree(m_outside), m_outsideFiles);
}

QTEST_MAIN(TestInterruptedSaveAs)
#include "tst_InterruptedSaveAs.moc"
