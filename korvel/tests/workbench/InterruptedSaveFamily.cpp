/*
 * Builds a random project from a seed, ends the designer at a drawn point of its save, then
 * changes the folder as a user might. The constructor draws the sources, the callers of the hub,
 * the action and, through drawKill(), the signal and the stopping point. makeProject() must fill a
 * folder before interrupt() runs the designer there; act() then works on what that left, using the
 * trees from versions() to tell placed files from the rest. The draws share one generator, so a
 * member repeats when the same calls come in the same order.
 */
#include "InterruptedSaveFamily.h"

#include "BackgroundProgram.h"
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

const char familyProjectFile[] = "harbour.tnx";
const char familySystemFile[] = "Configuration/harbour.system";
const char saveRecordName[] = ".korvel-unfinished-save";

namespace {

// Ends in a slash because the file names are joined straight to it.
const char locks[] = "Source/Locks/";

QString gateName(int gate)
{
    return QStringLiteral("gate%1.c").arg(gate);
}

// A gate that calls the hub is the only kind whose text mentions Levels, so the rename has nothing
// to replace in the others.
QByteArray gateSource(int gate, bool callsHub)
{
    const QByteArray body = callsHub ? "    L1_PutPacket(Levels, L1_INFINITE_TIMEOUT);\n" : "    (void)0;\n";
    return "#include <L1_api.h>\n\nvoid Gate" + QByteArray::number(gate) + "(void)\n{\n" + body + "}\n";
}

// WriteOnly empties an existing file first, so a record that was cut really becomes shorter on
// disk.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The designer that renames the hub Levels to Depths and saves, stopping where
// the environment variable (when given) says.
std::unique_ptr<BackgroundProgram> startRenaming(const QString &folder, const std::string &stopPoint)
{
    const std::string project = QFile::encodeName(folder + '/' + familyProjectFile).toStdString();
    std::vector<std::string> environment;
    // An empty stopping point adds nothing to the environment, and the save runs to its end;
    // versions() relies on that.
    if (!stopPoint.empty())
        environment.push_back(stopPoint);
    return std::make_unique<BackgroundProgram>(RENAMING_DESIGNER, std::vector<std::string>{project, "Levels", "Depths"},
                                               QFile::encodeName(folder).toStdString(), environment);
}

QString signalName(int signalNumber)
{
    return signalNumber == SIGKILL ? QStringLiteral("SIGKILL") : QStringLiteral("SIGTERM");
}

} // namespace

QString userActionName(UserAction action)
{
    switch (action) {
    case UserAction::Nothing:
        return QStringLiteral("nothing");
    case UserAction::EditPending:
        return QStringLiteral("edits a pending file");
    case UserAction::EditPlaced:
        return QStringLiteral("edits a placed file");
    case UserAction::Delete:
        return QStringLiteral("deletes a file");
    case UserAction::CutRecord:
        return QStringLiteral("cuts the record");
    case UserAction::DamageRecord:
        return QStringLiteral("damages the record");
    case UserAction::Copy:
        return QStringLiteral("copies the folder");
    case UserAction::Move:
        return QStringLiteral("moves the folder");
    }
    return QString();
}

bool leavesFilesAlone(UserAction action)
{
    return action == UserAction::Nothing || action == UserAction::Copy || action == UserAction::Move;
}

QStringList SaveVersions::changed() const
{
    QStringList files;
    // The walk goes over the saved tree, so a file that is only in the old one is not listed,
    // while a new file counts as changed unless it is empty. The map is sorted by path, which
    // keeps the later draws by index repeatable.
    for (auto file = saved.cbegin(); file != saved.cend(); ++file) {
        if (file.value() != "folder" && old.value(file.key()) != file.value())
            files << file.key();
    }
    return files;
}

QStringList temporariesBeside(const QString &folder, const QString &file)
{
    const QFileInfo info(folder + '/' + file);
    // For "Source/Locks/gate3.c" the prefix is "Source/Locks/"; a file at the top has the path "."
    // and gets none. The results are thus relative to the project folder, like the keys of a
    // FolderTree.
    const QString prefix = QFileInfo(file).path() == "." ? QString() : QFileInfo(file).path() + '/';
    QStringList found;
    for (const QString &name : info.dir().entryList({'.' + info.fileName() + ".korvel-save-*"}, QDir::Files | QDir::Hidden))
        found << prefix + name;
    return found;
}

// The action is the seed modulo 8, so eight seeds in a row cover every action; seed 13 gives 5,
// DamageRecord. The action and the callers must be set before drawKill(), which reads both.
InterruptedSave::InterruptedSave(quint32 seed)
    : m_seed(seed)
    , m_random(seed)
    , m_action(UserAction(seed % userActionCount))
{
    // A few to about 300 sources, small projects as often as all sizes together.
    m_sources = 1 + int(m_random.bounded(m_random.bounded(2) == 0 ? 30 : 300));
    const int callers = 1 + int(m_random.bounded(m_sources));
    QList<int> gates;
    for (int gate = 1; gate <= m_sources; ++gate)
        gates << gate;
    // takeAt() removes the gate it returns, so no caller is drawn twice, and the list cannot run
    // empty because there are at most as many callers as sources.
    for (int pick = 0; pick < callers; ++pick)
        m_callers << gates.takeAt(int(m_random.bounded(gates.size())));
    std::sort(m_callers.begin(), m_callers.end());
    drawKill();
}

int InterruptedSave::savedFileEstimate() const
{
    // The system description, its two position files, sluice.c and the callers.
    return 4 + m_callers.size();
}

void InterruptedSave::drawKill()
{
    // These three actions need a pending file or the record, which a designer ended by SIGTERM is
    // expected to clear away, so they get SIGKILL. The other actions get SIGTERM one time in four.
    const bool mayTerminate = m_action != UserAction::EditPending && m_action != UserAction::CutRecord
                              && m_action != UserAction::DamageRecord;
    m_signal = mayTerminate && m_random.bounded(4) == 0 ? SIGTERM : SIGKILL;
    const int files = savedFileEstimate();
    // The record is in place from the first rename to the end of the save.
    const bool record = m_action == UserAction::CutRecord || m_action == UserAction::DamageRecord
                        || (m_action == UserAction::EditPlaced && m_signal == SIGKILL)
                        || (m_action == UserAction::EditPending && m_random.bounded(4) != 0);
    if (record) {
        // Rename 1 places the record, so 2 is the first point with a record, and an edit of a
        // placed file starts at 3, after one more rename. With 12 callers the estimate is 16
        // files, and the draw covers 2 to 17, or 3 to 17.
        const int first = m_action == UserAction::EditPlaced ? 3 : 2;
        m_stopPoint = m_random.bounded(6) == 0 ? stopAtFlush(3 + int(m_random.bounded(2)))
                                               : stopAtRename(first + int(m_random.bounded(files + 2 - first)));
        return;
    }
    // No record is needed here, so the point may lie in any phase of the save, also before the
    // first rename.
    switch (m_random.bounded(3)) {
    case 0:
        m_stopPoint = stopAtTemporary(1 + int(m_random.bounded(files + 1)));
        break;
    case 1:
        m_stopPoint = stopAtFlush(1 + int(m_random.bounded(4)));
        break;
    default:
        m_stopPoint = stopAtRename(1 + int(m_random.bounded(files + 1)));
        break;
    }
}

QString InterruptedSave::description() const
{
    // m_seen and m_done are filled by act(); before that the text falls back to the plain name of
    // the action.
    return QStringLiteral("%1 sources (%2 call the hub), %3, %4, %5: %6")
        .arg(m_sources)
        .arg(m_callers.size())
        .arg(QString::fromStdString(m_stopPoint), signalName(m_signal), m_seen,
             m_done.isEmpty() ? userActionName(m_action) : m_done);
}

bool InterruptedSave::makeProject(const QString &folder) const
{
    if (!SystemFixture::copyTree(SAMPLE_PROJECTS_DIR "/harbour", folder))
        return false;
    // Must match the sample's system description to the letter: replace() leaves the text as it is
    // when it finds nothing, and the gates would then not be listed.
    const QByteArray sluice = "<sourceFile value=\"Source/Locks/sluice.c\" />";
    QByteArray sources = sluice;
    for (int gate = 1; gate <= m_sources; ++gate) {
        if (!writeFile(folder + '/' + locks + gateName(gate), gateSource(gate, m_callers.contains(gate))))
            return false;
        sources += "\n        <sourceFile value=\"" + QByteArray(locks) + gateName(gate).toUtf8() + "\" />";
    }
    const QString system = folder + '/' + familySystemFile;
    if (!writeFile(system, SystemFixture::readAll(system).replace(sluice, sources)))
        return false;
    // Loading and saving once here keeps differences of mere formatting out of the comparison of
    // the old and new trees. A single recorded prompt makes the project count as not made.
    PromptRecorder prompt;
    PXProject project;
    return project.load(folder + '/' + familyProjectFile) && project.system()->saveSystem(true) && prompt.calls.isEmpty();
}

// makeProject() draws nothing, so this folder gets the same project as the one that is
// interrupted. When the project cannot be made both trees stay empty; when the designer fails,
// only the saved one does.
SaveVersions InterruptedSave::versions() const
{
    SaveVersions made;
    QTemporaryDir dir;
    const QString folder = dir.filePath("harbour");
    if (!makeProject(folder))
        return made;
    made.old = SystemFixture::tree(folder);
    const std::unique_ptr<BackgroundProgram> designer = startRenaming(folder, std::string());
    designer->wait();
    if (designer->exitCode() == 0)
        made.saved = SystemFixture::tree(folder);
    return made;
}

bool InterruptedSave::interrupt(const QString &folder, QString *problem)
{
    const std::unique_ptr<BackgroundProgram> designer = startRenaming(folder, m_stopPoint);
    // The drawn point rests on an estimate and can lie beyond the end of the save. The designer
    // then ends by itself, and the caller may draw again.
    if (!designer->waitUntilStopped()) {
        *problem = QStringLiteral("the save ended (exit code %1) before it reached %2: %3")
                       .arg(designer->exitCode())
                       .arg(QString::fromStdString(m_stopPoint), QString::fromStdString(designer->err()));
        return false;
    }
    // Waiting for the end matters: the folder is read next and must not change any more.
    designer->signal(m_signal);
    designer->wait();
    return true;
}

bool InterruptedSave::act(const QString &folder, const SaveVersions &versions, UserChange *change)
{
    // Looked up before the action, which may cut the record or move the folder away, so that the
    // description tells what the designer left.
    const bool record = QFile::exists(folder + '/' + saveRecordName);
    m_seen = record ? QStringLiteral("record left") : QStringLiteral("no record");
    *change = UserChange();
    change->folder = folder;
    switch (m_action) {
    case UserAction::Nothing:
        m_done = userActionName(m_action);
        return true;
    case UserAction::EditPending:
    case UserAction::EditPlaced:
        return editFile(folder, versions, m_action == UserAction::EditPending, change);
    case UserAction::Delete:
        return deleteFile(folder, versions, change);
    case UserAction::CutRecord:
    case UserAction::DamageRecord:
        return record && changeRecord(folder);
    case UserAction::Copy:
    case UserAction::Move:
        return copyOrMove(folder, change);
    }
    return false;
}

bool InterruptedSave::editFile(const QString &folder, const SaveVersions &versions, bool pending, UserChange *change)
{
    // The sources and the system description: files the user edits by hand and
    // the project still opens with.
    QStringList candidates;
    for (const QString &file : versions.changed()) {
        if (!file.endsWith(".c") && file != familySystemFile)
            continue;
        // A temporary file beside it is enough to make a file pending. A placed one must hold the
        // new bytes and have no temporary file left.
        const bool waiting = !temporariesBeside(folder, file).isEmpty();
        const bool placed = SystemFixture::readAll(folder + '/' + file) == versions.saved.value(file);
        if (pending ? waiting : (placed && !waiting))
            candidates << file;
    }
    if (candidates.isEmpty())
        return false;
    const QString file = candidates.at(int(m_random.bounded(candidates.size())));
    const QByteArray was = SystemFixture::readAll(folder + '/' + file);
    // The seed in the mark makes the user's bytes differ from both the old and the new version of
    // the file.
    const QByteArray mark = "changed by hand, member " + QByteArray::number(m_seed);
    change->file = file;
    change->pending = pending;
    change->fromSaved = was == versions.saved.value(file);
    change->bytes = was + (file.endsWith(".c") ? "/* " + mark + " */\n" : "<!-- " + mark + " -->\n");
    m_done = QStringLiteral("%1 %2 (%3 of %4)")
                 .arg(pending ? "edits pending" : "edits placed", file)
                 .arg(candidates.size())
                 .arg(versions.changed().size());
    return writeFile(folder + '/' + file, change->bytes);
}

// Takes any source the save changes, whether pending, placed or still old. The versions must hold
// at least one such source, since the draw needs a list that is not empty.
bool InterruptedSave::deleteFile(const QString &folder, const SaveVersions &versions, UserChange *change)
{
    QStringList sources;
    for (const QString &file : versions.changed()) {
        if (file.endsWith(".c"))
            sources << file;
    }
    const QString file = sources.at(int(m_random.bounded(sources.size())));
    const bool waiting = !temporariesBeside(folder, file).isEmpty();
    const QByteArray was = SystemFixture::readAll(folder + '/' + file);
    change->file = file;
    change->deleted = true;
    change->pending = waiting;
    change->fromSaved = was == versions.saved.value(file);
    m_done = QStringLiteral("deletes %1 (%2)").arg(file, waiting ? "pending" : change->fromSaved ? "placed" : "old");
    return QFile::remove(folder + '/' + file);
}

bool InterruptedSave::changeRecord(const QString &folder)
{
    const QString path = folder + '/' + saveRecordName;
    QByteArray record = SystemFixture::readAll(path);
    if (record.isEmpty())
        return false;
    const int size = record.size();
    QString done;
    if (m_action == UserAction::DamageRecord) {
        const int at = int(m_random.bounded(size));
        // The mask is 1 to 255 and not 0, so the byte does change: 0x41 with mask 1 becomes 0x40.
        record[at] = char(record.at(at) ^ char(1 + m_random.bounded(255)));
        done = QStringLiteral("byte %1 of %2").arg(at).arg(size);
    } else {
        // Half the cuts end right after a separator (a line end or a NUL), where
        // a cut record may look like one with fewer entries.
        QList<int> boundaries;
        // In the five bytes "ab\ncd" the one boundary is 3, and the cut leaves "ab\n". The end of
        // the record is left out, because a cut there would remove nothing.
        for (int at = 1; at < size; ++at) {
            if (record.at(at - 1) == '\n' || record.at(at - 1) == '\0')
                boundaries << at;
        }
        const bool atSeparator = !boundaries.isEmpty() && m_random.bounded(2) == 0;
        const int at = atSeparator ? boundaries.at(int(m_random.bounded(boundaries.size()))) : int(m_random.bounded(size));
        record.truncate(at);
        done = QStringLiteral("to %1 of %2 bytes%3").arg(at).arg(size).arg(atSeparator ? ", after a separator" : "");
    }
    m_done = userActionName(m_action) + ' ' + done;
    return writeFile(path, record);
}

bool InterruptedSave::copyOrMove(const QString &folder, UserChange *change)
{
    const QString elsewhere = QFileInfo(folder).path() + "/elsewhere";
    // Lies beside the project in its parent folder. It must not exist yet, since cp would
    // otherwise put the copy inside it.
    change->folder = elsewhere + "/harbour-copy";
    change->folderCopiedOrMoved = true;
    if (!QDir().mkpath(elsewhere))
        return false;
    if (m_action == UserAction::Move) {
        m_done = QStringLiteral("moves the folder");
        return QDir().rename(folder, change->folder);
    }
    // With -a the copy keeps times and modes, with -r it gets fresh times, so both kinds of copy
    // are opened.
    const QString how = m_random.bounded(2) == 0 ? QStringLiteral("-a") : QStringLiteral("-r");
    m_done = QStringLiteral("copies the folder (cp %1) and opens the copy").arg(how);
    return QProcess::execute("cp", {how, folder, change->folder}) == 0;
}
