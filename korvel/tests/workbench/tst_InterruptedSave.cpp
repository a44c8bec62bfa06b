// A save of many files stays one unit when the designer is ended in the middle
// of it. A designer renames a hub that many sources call and saves, and is
// killed (SIGKILL, as by a crash or a power cut) or signalled (SIGTERM, SIGINT,
// SIGHUP) at points all through the save: while it writes the files beside
// their places, while it records which goes where, and while they take their
// places. Opening the project afterwards finds every file entirely old, or every
// file entirely new, and no file of the save left beside them; it says so when
// it finished the save itself. So does a family of such kills at random points
// of saves of random projects (the hub called by one to sixteen sources), whose
// folder is then copied (and the original left, opened and changed, or deleted)
// or moved, and either folder opened: each ends all old or all new, and opening
// one touches no file of the other. And a family of such kills whose folder a
// user then handles further: edits a file that waited beside its place or had
// taken it, deletes one, cuts or damages the record; opening leaves every file
// old, new or as the user left it, and says so.
#include "BackgroundProgram.h"
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// The sources that call the hub Levels besides sluice.c.
const int gateSources = 8;
// The files a save of the rename writes: the system description, its two
// position files, sluice.c and the gates.
int savedFilesWith(int gates)
{
    return 3 + 1 + gates;
}
const int savedFiles = savedFilesWith(gateSources);

// The harbour project in the folder, its hub Levels called by sluice.c and by
// more sources (gates) of the same body, saved once as the designer saves it.
bool makeProject(const QString &folder, int gates = gateSources)
{
    if (!SystemFixture::copyTree(SAMPLE_PROJECTS_DIR "/harbour", folder))
        return false;
    const QByteArray sluice = "<sourceFile value=\"Source/Locks/sluice.c\" />";
    QByteArray sources = sluice;
    for (int gate = 1; gate <= gates; ++gate) {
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

QString completed(int placed, int recorded = savedFiles)
{
    return QString("information|Korvel|The last save of this project was cut short after it had written all its "
                   "files, before all of them had taken their places. It has been completed now: %1 of its %2 files "
                   "took their places, and the project is as that save left it.")
        .arg(placed)
        .arg(recorded);
}

// The seeds of a family's members: twelve, or more and others through the environment.
void addFamilySeeds()
{
    QTest::addColumn<quint32>("seed");
    const int members = qEnvironmentVariableIsSet("KORVEL_SAVE_FAMILY") ? qEnvironmentVariableIntValue("KORVEL_SAVE_FAMILY") : 12;
    const quint32 first = quint32(qEnvironmentVariableIntValue("KORVEL_SAVE_FAMILY_SEED"));
    for (quint32 seed = first; seed < first + quint32(members); ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// A file that another program adds to a folder.
const char addedFile[] = "notes.txt";

// The folder's tree without the file another program added.
QMap<QString, QByteArray> projectTree(const QString &folder)
{
    QMap<QString, QByteArray> found = SystemFixture::tree(folder);
    found.remove(addedFile);
    return found;
}

} // namespace

class TestInterruptedSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endedAnywhereTheSaveIsOneUnit_data();
    void endedAnywhereTheSaveIsOneUnit();
    void killedSavesOfCopiesAndMovesEndOneWay_data();
    void killedSavesOfCopiesAndMovesEndOneWay();
    void killedSavesThenHandledByTheUser_data();
    void killedSavesThenHandledByTheUser();
    void aCopyWithoutAllItsFilesIsLeftAsItIs();

private:
    // The project as saved before the rename and as the rename's save leaves it.
    struct Versions
    {
        QMap<QString, QByteArray> old;
        QMap<QString, QByteArray> saved;
    };
    // The versions of the project with that many gates, made once.
    const Versions &versions(int gates);
    // Opens the project in the folder and checks it is all old or all new as
    // the save was, and that the other folder (when there is one) is untouched.
    void openOneWay(const QString &folder, int gates, bool saved, const QString &other);

    QMap<int, Versions> m_versions;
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

const TestInterruptedSave::Versions &TestInterruptedSave::versions(int gates)
{
    const auto known = m_versions.constFind(gates);
    if (known != m_versions.cend())
        return *known;
    PromptRecorder prompt;
    const QString folder = m_dir.filePath(QStringLiteral("reference-%1").arg(gates));
    Versions made;
    if (makeProject(folder, gates)) {
        made.old = SystemFixture::tree(folder);
        const std::unique_ptr<BackgroundProgram> designer = startRenaming(folder);
        designer->wait();
        if (designer->exitCode() == 0)
            made.saved = SystemFixture::tree(folder);
    }
    return *m_versions.insert(gates, made);
}

void TestInterruptedSave::killedSavesOfCopiesAndMovesEndOneWay_data()
{
    addFamilySeeds();
}

void TestInterruptedSave::killedSavesOfCopiesAndMovesEndOneWay()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const int gates = 1 + random.bounded(16);
    QVERIFY(!versions(gates).saved.isEmpty());
    const int files = savedFilesWith(gates);
    // Where the kill comes: at the making of a temporary file (one for each
    // file, then the record's), at a flush (the files, the record, its folder,
    // the places) or at a rename (the record's, then one for each file). The
    // save is the new version once its record is in place.
    std::string stopPoint;
    bool saved = false;
    switch (random.bounded(3)) {
    case 0:
        stopPoint = stopAtTemporary(1 + random.bounded(files + 1));
        break;
    case 1: {
        const int flush = 1 + random.bounded(4);
        stopPoint = stopAtFlush(flush);
        saved = flush >= 3;
        break;
    }
    default: {
        const int rename = 1 + random.bounded(files + 1);
        stopPoint = stopAtRename(rename);
        saved = rename >= 2;
        break;
    }
    }
    QTemporaryDir dir;
    const QString original = dir.filePath("harbour");
    {
        PromptRecorder prompt;
        QVERIFY(makeProject(original, gates));
    }
    {
        const std::unique_ptr<BackgroundProgram> designer = startRenaming(original, stopPoint);
        QVERIFY2(designer->waitUntilStopped(), designer->err().c_str());
        designer->signal(SIGKILL);
        designer->wait();
        QCOMPARE(designer->endSignal(), SIGKILL);
    }
    enum Fate { Left, Changed, Deleted, Moved };
    const char *const fateNames[] = {"copied, the original left", "copied, the original opened and changed",
                                     "copied, the original deleted", "moved"};
    const Fate fate = Fate(random.bounded(4));
    QVERIFY(QDir().mkpath(dir.filePath("elsewhere")));
    const QString copy = dir.filePath("elsewhere/harbour-copy");
    if (fate == Moved)
        QVERIFY(QDir().rename(original, copy));
    else
        QCOMPARE(QProcess::execute("cp", {"-a", original, copy}), 0);
    if (fate == Changed) {
        openOneWay(original, gates, saved, copy);
        SystemFixture::writeAll(original + '/' + addedFile, "changed by another program\n");
    }
    if (fate == Deleted)
        QVERIFY(QDir(original).removeRecursively());
    const bool originalThere = fate == Left || fate == Changed;
    const bool copyFirst = !originalThere || random.bounded(2) == 0;
    qInfo("%d gates, %s, %s, %s first", gates, stopPoint.c_str(), fateNames[fate], copyFirst ? "copy" : "original");
    if (QTest::currentTestFailed())
        return;
    openOneWay(copyFirst ? copy : original, gates, saved, originalThere ? (copyFirst ? original : copy) : QString());
    if (originalThere && !QTest::currentTestFailed())
        openOneWay(copyFirst ? original : copy, gates, saved, copyFirst ? copy : original);
}

void TestInterruptedSave::killedSavesThenHandledByTheUser_data()
{
    addFamilySeeds();
}

// A designer killed at a random point of a save of a random project; the
// folder then left in place, copied, moved, renamed, copied twice, copied into
// itself (cp stops partway, leaving a part of a copy inside it) or reached
// through a link, and the one to open handled as a user handles it: nothing done, a file edited that waited beside its place
// or had taken it, a file deleted, the record cut short or damaged. Opening it
// leaves every file all old, all new or as the user left it, changes nothing
// outside the folder, and says what it did.
void TestInterruptedSave::killedSavesThenHandledByTheUser()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const int gates = 1 + random.bounded(16);
    const Versions &known = versions(gates);
    QVERIFY(!known.saved.isEmpty());
    const int files = savedFilesWith(gates);
    // Most kills come while the files take their places, where the record is.
    std::string stopPoint;
    const int where = random.bounded(10);
    if (where == 0)
        stopPoint = stopAtTemporary(1 + random.bounded(files + 1));
    else if (where == 1)
        stopPoint = stopAtFlush(1 + random.bounded(4));
    else
        stopPoint = stopAtRename(1 + random.bounded(files + 1));
    QTemporaryDir dir;
    const QString original = dir.filePath("harbour");
    {
        PromptRecorder prompt;
        QVERIFY(makeProject(original, gates));
    }
    {
        const std::unique_ptr<BackgroundProgram> designer = startRenaming(original, stopPoint);
        QVERIFY2(designer->waitUntilStopped(), designer->err().c_str());
        designer->signal(SIGKILL);
        designer->wait();
    }
    enum Handling { InPlace, Copied, Moved, Renamed, CopiedTwice, CopiedIntoItself, ThroughALink };
    const char *const handlings[] = {"left in place", "copied",       "moved",
                                     "renamed",       "copied twice", "copied into itself",
                                     "reached through a link"};
    const Handling handling = Handling(random.bounded(7));
    QString folder = original;
    // The folder as the project is opened in it.
    QString opened = original;
    QVERIFY(QDir().mkpath(dir.filePath("elsewhere")));
    switch (handling) {
    case InPlace:
        break;
    case Copied:
        folder = dir.filePath("elsewhere/harbour-copy");
        QCOMPARE(QProcess::execute("cp", {"-a", original, folder}), 0);
        break;
    case Moved:
        folder = dir.filePath("elsewhere/harbour-copy");
        QVERIFY(QDir().rename(original, folder));
        break;
    case Renamed:
        folder = dir.filePath("harbour-renamed");
        QVERIFY(QDir().rename(original, folder));
        break;
    case CopiedTwice:
        QCOMPARE(QProcess::execute("cp", {"-a", original, dir.filePath("elsewhere/first-copy")}), 0);
        folder = dir.filePath("elsewhere/harbour-copy");
        QCOMPARE(QProcess::execute("cp", {"-a", dir.filePath("elsewhere/first-copy"), folder}), 0);
        break;
    case CopiedIntoItself:
        // cp copies some of the folder into the copy, then says it cannot go
        // on; the folder is opened with that copy inside it.
        {
            QProcess copying;
            copying.setStandardErrorFile(QProcess::nullDevice());
            copying.start("cp", {"-a", original, original + "/inner"});
            QVERIFY(copying.waitForFinished());
        }
        QVERIFY(QFileInfo::exists(original + "/inner"));
        break;
    case ThroughALink:
        opened = dir.filePath("elsewhere/link");
        QVERIFY(QFile::link(original, opened));
        break;
    }
    if (handling != ThroughALink)
        opened = folder;
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString recordPath = opened + "/.korvel-unfinished-save";
    const bool recorded = QFileInfo::exists(recordPath);

    // The files of the save: those it changes, and the topology's positions.
    QStringList saveFiles{"Configuration/harbour.system.topology.map"};
    for (auto file = known.old.cbegin(); file != known.old.cend(); ++file) {
        if (known.saved.value(file.key()) != file.value())
            saveFiles << file.key();
    }
    QCOMPARE(saveFiles.size(), files);
    const auto waitsBeside = [&](const QString &file) {
        const QFileInfo info(folder + '/' + file);
        return !QDir(info.absolutePath())
                    .entryList({'.' + info.fileName() + ".korvel-save-??????"}, QDir::Files | QDir::Hidden)
                    .isEmpty();
    };
    QStringList pending;
    QStringList placed;
    for (const QString &file : qAsConst(saveFiles)) {
        if (recorded && waitsBeside(file))
            pending << file;
        else if (recorded && known.old.value(file) != known.saved.value(file)
                 && SystemFixture::readAll(folder + '/' + file) == known.saved.value(file))
            placed << file;
    }

    enum Action { Nothing, EditPending, EditPlaced, Delete, CutRecord, DamageRecord };
    const char *const actionNames[] = {"does nothing",   "edits a pending file", "edits a placed file",
                                       "deletes a file", "cuts the record",      "damages the record"};
    Action action = Action(random.bounded(6));
    // Without a record every file of the save is the old one, and the user
    // edits any of them.
    const QStringList editable = action == EditPlaced ? placed : recorded ? pending : saveFiles;
    if (((action == EditPending || action == EditPlaced) && editable.isEmpty())
        || ((action == CutRecord || action == DamageRecord) && !recorded))
        action = Nothing;
    QString touched;
    QByteArray record = recorded ? SystemFixture::readAll(recordPath) : QByteArray();
    bool recordInFirstLine = false;
    if (action == EditPending || action == EditPlaced) {
        touched = editable.at(random.bounded(editable.size()));
        const QByteArray note = touched.endsWith(".c")        ? "/* the user's note */\n"
                              : touched.endsWith(".system") ? "<!-- the user's note -->\n"
                                                            : "note:1:2\n";
        SystemFixture::writeAll(folder + '/' + touched, SystemFixture::readAll(folder + '/' + touched) + note);
    } else if (action == Delete) {
        touched = saveFiles.at(random.bounded(saveFiles.size()));
        QVERIFY(QFile::remove(folder + '/' + touched));
    } else if (action == CutRecord) {
        const int size = random.bounded(record.size());
        record.truncate(size);
        recordInFirstLine = size < record.indexOf('\n') + 1 || !record.contains('\n');
        SystemFixture::writeAll(recordPath, record);
    } else if (action == DamageRecord) {
        const int at = random.bounded(record.size());
        record[at] = char(record.at(at) ^ (1 + random.bounded(255)));
        recordInFirstLine = at <= record.indexOf('\n');
        SystemFixture::writeAll(recordPath, record);
    }
    qInfo("%d gates, %s, %s, the user %s%s%s", gates, stopPoint.c_str(), handlings[handling], actionNames[action],
          touched.isEmpty() ? "" : ": ", qPrintable(touched));
    if (QTest::currentTestFailed())
        return;

    // What opening must leave, and say.
    const QMap<QString, QByteArray> before = SystemFixture::tree(folder);
    const auto outside = [&] {
        QMap<QString, QByteArray> found = SystemFixture::tree(dir.path());
        const QString prefix = QDir(dir.path()).relativeFilePath(folder);
        for (auto entry = found.begin(); entry != found.end();)
            entry = entry.key() == prefix || entry.key().startsWith(prefix + '/') ? found.erase(entry) : entry + 1;
        return found;
    };
    const QMap<QString, QByteArray> outsideBefore = outside();
    const bool recordWhole = recorded && action != CutRecord && action != DamageRecord;
    QMap<QString, QByteArray> expected = !recorded ? known.old : recordWhole ? known.saved : before;
    // A copy inside the folder opened is none of its project's files, and stays as it is.
    for (auto entry = before.cbegin(); entry != before.cend(); ++entry) {
        if (entry.key() == "inner" || entry.key().startsWith("inner/"))
            expected.insert(entry.key(), entry.value());
    }
    QStringList told;
    if (recordWhole) {
        const int placedNow = pending.size() - (pending.contains(touched) ? 1 : 0);
        QString text = completed(placedNow, files).chopped(1);
        if (!touched.isEmpty()) {
            text += " but for these files, which have changed since it was cut short and are kept as they are:\n"
                + root + '/' + touched + (action == Delete ? " (deleted)" : "");
            if (pending.contains(touched)) {
                text += ": what the save wrote for it is in " + root + '/' + touched + ".unfinished-save.";
                expected.insert(touched + ".unfinished-save", known.saved.value(touched));
            } else {
                text += ": what the save wrote for it is not there any more.";
            }
        } else {
            text += '.';
        }
        if (placedNow > 0 || !touched.isEmpty())
            told << text;
    }
    if (action == EditPending || action == EditPlaced)
        expected.insert(touched, SystemFixture::readAll(folder + '/' + touched));
    if (action == Delete)
        expected.remove(touched);
    const bool opens = !(action == Delete && touched.endsWith(".system"));

    PromptRecorder prompt;
    {
        PXProject project;
        QCOMPARE(project.load(opened + "/harbour.tnx"), opens);
    }
    QMap<QString, QByteArray> found = SystemFixture::tree(folder);
    // A project that does not open keeps what killed saves left beside its files.
    for (auto entry = found.begin(); !opens && entry != found.end();)
        entry = entry.key().contains(".korvel-save-") ? found.erase(entry) : entry + 1;
    QCOMPARE(found, expected);
    QCOMPARE(outside(), outsideBefore);
    if (recorded && !recordWhole) {
        QVERIFY(!prompt.calls.isEmpty());
        const QString refused = "critical|Korvel|The last save of this project was cut short before all its files had "
                                "taken their places, and it cannot be completed here: "
            + recordPath + ": ";
        QVERIFY2(prompt.calls.first().startsWith(refused + "it is cut short or damaged: ")
                     || (recordInFirstLine
                         && prompt.calls.first().startsWith(refused + "it is no record that a save of Korvel writes.")),
                 qPrintable(prompt.calls.first()));
        prompt.calls.removeFirst();
    } else {
        QCOMPARE(prompt.calls.mid(0, told.size()), told);
        prompt.calls = prompt.calls.mid(told.size());
    }
    if (!opens) {
        QCOMPARE(prompt.calls.size(), 1);
        QVERIFY2(prompt.calls.first().startsWith("critical|Korvel|The project "), qPrintable(prompt.calls.first()));
        return;
    }
    QCOMPARE(prompt.calls, QStringList());
}

void TestInterruptedSave::openOneWay(const QString &folder, int gates, bool saved, const QString &other)
{
    const Versions &known = versions(gates);
    const QMap<QString, QByteArray> otherBefore = other.isEmpty() ? QMap<QString, QByteArray>() : SystemFixture::tree(other);
    PromptRecorder prompt;
    {
        PXProject project;
        QVERIFY(project.load(folder + "/harbour.tnx"));
        QVERIFY(project.system()->entity(saved ? "Depths" : "Levels"));
        QVERIFY(!project.system()->isModified());
    }
    QVERIFY(prompt.calls.size() <= 1);
    for (const QString &call : qAsConst(prompt.calls))
        QVERIFY2(call.startsWith(completed(0, 0).section(':', 0, 0)), qPrintable(call));
    QCOMPARE(projectTree(folder), saved ? known.saved : known.old);
    if (!other.isEmpty())
        QCOMPARE(SystemFixture::tree(other), otherBefore);
}

// A copy that lacks a file the killed save wrote (copied without it) cannot be
// finished: opening it changes no file of it, nor of the original, says which
// file lacks what, and keeps every file the save wrote.
void TestInterruptedSave::aCopyWithoutAllItsFilesIsLeftAsItIs()
{
    QTemporaryDir dir;
    const QString original = dir.filePath("harbour");
    {
        PromptRecorder prompt;
        QVERIFY(makeProject(original));
    }
    const std::unique_ptr<BackgroundProgram> designer = startRenaming(original, stopAtRename(2 + savedFiles / 2));
    QVERIFY2(designer->waitUntilStopped(), designer->err().c_str());
    designer->signal(SIGKILL);
    designer->wait();
    const QString copy = dir.filePath("copy");
    QCOMPARE(QProcess::execute("cp", {"-a", original, copy}), 0);
    const QStringList left = QDir(copy + "/Source/Locks").entryList({".gate*.korvel-save-*"}, QDir::Files | QDir::Hidden);
    QVERIFY(!left.isEmpty());
    QVERIFY(QFile::remove(copy + "/Source/Locks/" + left.first()));
    const QString missing = copy + "/Source/Locks/" + left.first().mid(1).section(".korvel-save-", 0, 0);
    const QMap<QString, QByteArray> copied = SystemFixture::tree(copy);
    const QMap<QString, QByteArray> originalBefore = SystemFixture::tree(original);

    PromptRecorder prompt;
    PXProject project;
    QVERIFY(project.load(copy + "/harbour.tnx"));
    QCOMPARE(prompt.calls.size(), 1);
    QVERIFY2(prompt.calls.first().startsWith("critical|Korvel|The last save of this project was cut short before all "
                                             "its files had taken their places, and it cannot be completed here: "
                                             + missing + ": what the save wrote for it is neither there nor in "
                                             + left.first()),
             qPrintable(prompt.calls.first()));
    QCOMPARE(SystemFixture::tree(copy), copied);
    QCOMPARE(SystemFixture::tree(original), originalBefore);
}

QTEST_MAIN(TestInterruptedSave)
#include "tst_InterruptedSave.moc"
