// The family of interrupted saves, crossed with what a user does before the next
// open. A designer renames a hub called by some of the sources of a random
// project (1 to 300 sources besides the sample's) and saves; it is stopped at a
// random point of the save (the making of a temporary file, a flush to the disk,
// a rename) and killed there (SIGKILL) or ended (SIGTERM). The user then does
// nothing; edits a file whose new bytes still wait beside it, or one whose new
// bytes took its place; deletes a source of the save; cuts the save's record at a
// random offset or changes one byte of it; or copies or moves the folder and
// opens it there. The project is opened (twice), and the checker holds every file
// to its old, its new or the user's bytes, the rest of the project to one version,
// everything outside the folder to what it was, and the messages to the truth.
//
// The suite runs nine small members, each action at least once.
// KORVEL_SAVE_FAMILY_MEMBERS=n with KORVEL_SAVE_FAMILY_FIRST=s runs the n members
// from seed s instead (the action is the seed modulo 8); each prints one line "member|seed|action|ok, wrong or skipped|kinds of
// fault|what was drawn", then a line "fault|seed|kind: detail" for each fault and
// "told|seed|kind|title|text" for each message of the first open; the run ends
// with the counts per action.
#include "InterruptedSaveChecker.h"
#include "InterruptedSaveFamily.h"
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {

// Kills that left nothing the action could work on are drawn again, this often.
const int killDraws = 5;

// Opens the project in the folder as the designer does, the user answering Yes.
OpenOutcome openProject(const QString &folder)
{
    OpenOutcome outcome;
    PromptRecorder prompt;
    prompt.answer = PXPrompt::Yes;
    {
        PXProject project;
        outcome.loaded = project.load(folder + '/' + familyProjectFile);
        if (outcome.loaded) {
            const PXSystem *system = project.system();
            outcome.hub = system->entity("Depths") ? "Depths" : system->entity("Levels") ? "Levels" : QString();
        }
    }
    outcome.told = prompt.calls;
    outcome.tree = SystemFixture::tree(folder);
    return outcome;
}

// Everything outside the opened folder that opening it might touch: the rest of
// the member's folder (the original of a copy) and the sample installation.
FolderTree outside(const QString &memberFolder, const QString &opened)
{
    FolderTree found;
    const QString inside = QDir(memberFolder).relativeFilePath(opened);
    const FolderTree member = SystemFixture::tree(memberFolder);
    for (auto entry = member.cbegin(); entry != member.cend(); ++entry) {
        if (entry.key() != inside && !entry.key().startsWith(inside + '/'))
            found.insert(entry.key(), entry.value());
    }
    const FolderTree installation = SystemFixture::tree(SAMPLE_RTOS_DIR);
    for (auto entry = installation.cbegin(); entry != installation.cend(); ++entry)
        found.insert("installation/" + entry.key(), entry.value());
    return found;
}

} // namespace

class TestInterruptedSaveFamily : public QObject
{
    Q_OBJECT

private slots:
    void messagesAreReadForTheirContent_data();
    void messagesAreReadForTheirContent();
    void interruptedSaves_data();
    void interruptedSaves();
    void cleanupTestCase();

private:
    // The members drawn, wrong and skipped for one action, and the members per kind of fault.
    struct ActionCount
    {
        int drawn = 0;
        int withRecord = 0;
        int wrong = 0;
        int skipped = 0;
        QMap<QString, int> faults;
    };
    // What became of a member.
    struct Result
    {
        QStringList faults;
        QString skipped;     // why the member was not run to its open
        bool record = false; // whether the save's record was there when the project opened
        QStringList told;    // what the first open told
    };
    Result run(InterruptedSave &member);
    void count(const InterruptedSave &member, const Result &result);

    QMap<int, ActionCount> m_counts;
};

// The checker reads a message for what it says, whatever its wording.
void TestInterruptedSaveFamily::messagesAreReadForTheirContent_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("claimsCompletion");
    QTest::addColumn<bool>("blamesRecord");
    QTest::addColumn<bool>("namesGate3");
    const QString cutShort = "The last save of this project was cut short before all its files had taken their places";
    QTest::newRow("completed") << "information|Korvel|" + cutShort + ". It has been completed now: 3 of its 5 files "
                                      "took their places, and the project is as that save left it."
                               << true << false << false;
    QTest::newRow("completed but a file") << "warning|Korvel|The last save has been completed, except "
                                             "/p/Source/Locks/gate3.c, which was changed since: its new bytes are "
                                             "kept in /p/Source/Locks/gate3.c.unsaved."
                                          << true << false << true;
    QTest::newRow("refused for a file") << "critical|Korvel|" + cutShort + ", and it cannot be completed here: "
                                           "/p/Source/Locks/gate3.c: what the save wrote for it is neither there nor "
                                           "in .gate3.c.korvel-save-Ab12Cd beside it.\nNo file has been changed. The "
                                           "record of that save, /p/.korvel-unfinished-save, and the files it names "
                                           "stay as they are."
                                        << false << false << true;
    QTest::newRow("refused for the record") << "critical|Korvel|" + cutShort + ", and it cannot be completed here: "
                                               "/p/.korvel-unfinished-save: it is no record that a save of Korvel writes."
                                            << false << true << false;
    QTest::newRow("record damaged") << "critical|Korvel|The record of the last save is damaged. Nothing was changed."
                                    << false << true << false;
    QTest::newRow("asked") << "question|Korvel|Complete the last save?" << false << false << false;
    QTest::newRow("a longer name") << "warning|Korvel|Kept Source/Locks/gate13.c and agate3.c as they are."
                                   << false << false << false;
}

void TestInterruptedSaveFamily::messagesAreReadForTheirContent()
{
    QFETCH(QString, call);
    QFETCH(bool, claimsCompletion);
    QFETCH(bool, blamesRecord);
    QFETCH(bool, namesGate3);
    const SaveMessages told({call}, "/p");
    QCOMPARE(told.claimCompletion(), claimsCompletion);
    QCOMPARE(told.blamesRecord(), blamesRecord);
    QCOMPARE(told.names("Source/Locks/gate3.c"), namesGate3);
}

void TestInterruptedSaveFamily::interruptedSaves_data()
{
    QTest::addColumn<quint32>("seed");
    // Without the environment: one small member of each action in turn, and a
    // record cut right after an entry, where a cut record looks whole.
    QList<quint32> seeds{248, 249, 250, 251, 252, 253, 254, 255, 556};
    if (qEnvironmentVariableIsSet("KORVEL_SAVE_FAMILY_MEMBERS")) {
        const quint32 first = quint32(qEnvironmentVariableIntValue("KORVEL_SAVE_FAMILY_FIRST"));
        seeds.clear();
        for (quint32 seed = first; seed < first + quint32(qEnvironmentVariableIntValue("KORVEL_SAVE_FAMILY_MEMBERS")); ++seed)
            seeds << seed;
    }
    for (const quint32 seed : qAsConst(seeds))
        QTest::addRow("seed %u, %s", seed, qPrintable(userActionName(InterruptedSave(seed).action()))) << seed;
}

void TestInterruptedSaveFamily::interruptedSaves()
{
    QFETCH(quint32, seed);
    InterruptedSave member(seed);
    const Result result = run(member);
    count(member, result);
    if (!result.skipped.isEmpty())
        QSKIP(qPrintable(result.skipped));
    QVERIFY2(result.faults.isEmpty(), qPrintable(member.description()));
}

TestInterruptedSaveFamily::Result TestInterruptedSaveFamily::run(InterruptedSave &member)
{
    Result result;
    const SaveVersions versions = member.versions();
    if (versions.saved.isEmpty()) {
        result.faults << "setup: the project or its whole save could not be made";
        return result;
    }
    for (int draw = 0; draw < killDraws; ++draw) {
        if (draw > 0)
            member.drawKill();
        QTemporaryDir dir;
        const QString folder = dir.filePath("harbour");
        if (!member.makeProject(folder)) {
            result.faults << "setup: the project could not be made";
            return result;
        }
        if (!member.interrupt(folder, &result.skipped))
            return result;
        const FolderTree ended = SystemFixture::tree(folder);
        UserChange change;
        if (!member.act(folder, versions, &change))
            continue;
        InterruptedSaveChecker checker(versions, member.action(), change);
        if (member.signalNumber() != SIGKILL)
            checker.checkSignalEnd(ended);
        result.record = QFile::exists(change.folder + '/' + saveRecordName);
        const FolderTree before = SystemFixture::tree(change.folder);
        const FolderTree outsideBefore = outside(dir.path(), change.folder);
        const OpenOutcome first = openProject(change.folder);
        const OpenOutcome second = openProject(change.folder);
        checker.checkOpen(before, result.record, first);
        checker.checkReopen(first, second);
        checker.checkOutside(outsideBefore, outside(dir.path(), change.folder));
        result.faults = checker.faults();
        result.told = first.told;
        return result;
    }
    result.skipped = QStringLiteral("no kill left anything to %1").arg(userActionName(member.action()));
    return result;
}

void TestInterruptedSaveFamily::count(const InterruptedSave &member, const Result &result)
{
    ActionCount &counted = m_counts[int(member.action())];
    QStringList kinds;
    for (const QString &fault : result.faults) {
        const QString kind = InterruptedSaveChecker::kindOf(fault);
        if (!kinds.contains(kind))
            kinds << kind;
    }
    if (!result.skipped.isEmpty()) {
        ++counted.skipped;
    } else {
        ++counted.drawn;
        counted.withRecord += result.record ? 1 : 0;
        counted.wrong += result.faults.isEmpty() ? 0 : 1;
        for (const QString &kind : qAsConst(kinds))
            ++counted.faults[kind];
    }
    const QString verdict = !result.skipped.isEmpty() ? "skipped" : result.faults.isEmpty() ? "ok" : "wrong";
    std::printf("member|%u|%s|%s|%s|%s\n", member.seed(), qPrintable(userActionName(member.action())), qPrintable(verdict),
                qPrintable(kinds.join(',')), qPrintable(member.description()));
    for (const QString &fault : result.faults)
        std::printf("fault|%u|%s\n", member.seed(), qPrintable(QString(fault).replace('\n', " / ")));
    for (const QString &told : result.told)
        std::printf("told|%u|%s\n", member.seed(), qPrintable(QString(told).replace('\n', " / ")));
    std::fflush(stdout);
}

void TestInterruptedSaveFamily::cleanupTestCase()
{
    if (m_counts.isEmpty())
        return;
    std::printf("%-22s %6s %7s %6s %8s  %s\n", "action", "drawn", "record", "wrong", "skipped", "members per fault");
    ActionCount total;
    for (int action = 0; action < userActionCount; ++action) {
        const ActionCount counted = m_counts.value(action);
        QStringList faults;
        for (auto fault = counted.faults.cbegin(); fault != counted.faults.cend(); ++fault)
            faults << QStringLiteral("%1 %2").arg(fault.key()).arg(fault.value());
        std::printf("%-22s %6d %7d %6d %8d  %s\n", qPrintable(userActionName(UserAction(action))), counted.drawn,
                    counted.withRecord, counted.wrong, counted.skipped, qPrintable(faults.join(", ")));
        total.drawn += counted.drawn;
        total.withRecord += counted.withRecord;
        total.wrong += counted.wrong;
        total.skipped += counted.skipped;
    }
    std::printf("%-22s %6d %7d %6d %8d\n", "all", total.drawn, total.withRecord, total.wrong, total.skipped);
    std::fflush(stdout);
}

QTEST_MAIN(TestInterruptedSaveFamily)
#include "tst_InterruptedSaveFamily.moc"
