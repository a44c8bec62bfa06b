/*
 * Judges, from snapshots of folders and the messages told, whether a project came through an
 * interrupted save and the opens after it. The constructor collects the files of the old and the
 * saved version, standing() sorts them by the version each one holds, and the check methods hold
 * that against what SaveMessages finds in the wording. checkOpen() is the centre and hands special
 * cases to the smaller checks. Findings go into m_faults and checking goes on after one, so a
 * single open can add several.
 */
#include "InterruptedSaveChecker.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

QString text(const QString &call)
{
    // A call is text in fields parted by bars, and everything from the third field on belongs to
    // the message: "question|x|a|b" gives "a|b" here and "question" from kind().
    return call.section('|', 2);
}

QString kind(const QString &call)
{
    return call.section('|', 0, 0);
}

// The paths whose entries differ between the trees.
QStringList differences(const FolderTree &one, const FolderTree &other)
{
    QSet<QString> paths;
    for (auto entry = one.cbegin(); entry != one.cend(); ++entry)
        paths << entry.key();
    for (auto entry = other.cbegin(); entry != other.cend(); ++entry)
        paths << entry.key();
    QStringList differing;
    for (const QString &path : qAsConst(paths)) {
        // contains() is compared as well because value() gives empty bytes for a missing path,
        // which would make an empty file and an absent one look equal.
        if (one.contains(path) != other.contains(path) || one.value(path) != other.value(path))
            differing << path;
    }
    // A QSet has no fixed order; sorting keeps the fault texts the same from run to run.
    differing.sort();
    return differing;
}

QString some(const QStringList &files)
{
    // Five files a to e come out as "a, b, c and 2 more".
    const int shown = 3;
    return files.mid(0, shown).join(", ") + (files.size() > shown ? QStringLiteral(" and %1 more").arg(files.size() - shown) : "");
}

// Whether the file holds the version's bytes; a file the version lacks holds them
// by being absent.
bool holds(const FolderTree &tree, const FolderTree &version, const QString &file)
{
    return version.contains(file) ? tree.contains(file) && tree.value(file) == version.value(file) : !tree.contains(file);
}

} // namespace

SaveMessages::SaveMessages(const QStringList &calls, const QString &folder)
    : m_calls(calls)
    , m_folder(folder)
{
}

bool SaveMessages::claimCompletion() const
{
    // A negation counts only within its own clause. "The save could not be completed" claims
    // nothing, while "It was not lost, the save is complete" does claim completion, in its second
    // clause. The word boundaries keep "incomplete" from matching.
    static const QRegularExpression clauseEnd(QStringLiteral("[.;:!?,\\n]"));
    static const QRegularExpression complete(QStringLiteral("\\bcomplete(d)?\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression negation(
        QStringLiteral("\\b(not|no|cannot|never|unable|neither|nor|nothing|refused|refuses|refuse)\\b|n't\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &call : m_calls) {
        // A question asks about completing and does not state that it happened.
        if (kind(call) == QLatin1String("question"))
            continue;
        for (const QString &clause : text(call).split(clauseEnd)) {
            if (clause.contains(complete) && !clause.contains(negation))
                return true;
        }
    }
    return false;
}

bool SaveMessages::names(const QString &file) const
{
    // Lets a message use the bare file name. For Source/main.c, "main.c" on its own counts, but
    // "domain.c", "my-main.c" and "main.cpp" do not. The name is escaped so that its dot matches
    // only a dot.
    const QRegularExpression alone(QStringLiteral("(?<![\\w-])%1(?!\\w)")
                                       .arg(QRegularExpression::escape(QFileInfo(file).fileName())));
    for (const QString &call : m_calls) {
        if (call.contains(m_folder + '/' + file) || call.contains(file) || call.contains(alone))
            return true;
    }
    return false;
}

bool SaveMessages::blamesRecord() const
{
    // Splits by sentence, not by clause, so the record and the damage may stand on two sides of a
    // comma. The end mark needs white space after it, so that the dot inside a file name does not
    // split. "The record was read. The disk is broken." blames nothing on the record.
    static const QRegularExpression sentenceEnd(QStringLiteral("(?<=[.;!?])\\s+|\\n"));
    static const QRegularExpression record(QStringLiteral("\\brecord\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression damaged(
        QStringLiteral("\\b(damaged|corrupt\\w*|truncated|incomplete|unreadable|invalid|broken|garbled|not whole|is cut|"
                       "been cut|cut off|no record|not a record|does not match|doesn't match)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &call : m_calls) {
        for (const QString &sentence : text(call).split(sentenceEnd)) {
            if ((sentence.contains(QLatin1String(saveRecordName)) || sentence.contains(record)) && sentence.contains(damaged))
                return true;
        }
    }
    return false;
}

bool SaveMessages::blamesCopyOrMove() const
{
    static const QRegularExpression copied(QStringLiteral("\\b(copied|moved)\\b"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &call : m_calls) {
        if (call.contains(copied))
            return true;
    }
    return false;
}

InterruptedSaveChecker::InterruptedSaveChecker(const SaveVersions &versions, UserAction action, const UserChange &change)
    : m_versions(versions)
    , m_action(action)
    , m_change(change)
{
    QSet<QString> files;
    // Both versions are walked, so that a file the save adds or removes is judged too. Folders,
    // marked by the value "folder", are left out.
    for (const FolderTree *version : {&versions.old, &versions.saved}) {
        for (auto entry = version->cbegin(); entry != version->cend(); ++entry) {
            if (entry.value() != "folder")
                files << entry.key();
        }
    }
    m_projectFiles = files.values();
    m_projectFiles.sort();
}

void InterruptedSaveChecker::fault(const QString &kind, const QString &detail)
{
    m_faults << kind + ": " + detail;
}

InterruptedSaveChecker::Standing InterruptedSaveChecker::standing(const FolderTree &tree) const
{
    Standing found;
    for (const QString &file : m_projectFiles) {
        // The user's own file is skipped, as its bytes need not match either version. The
        // exception is a file the user deleted that is there again: it was put back, so it is
        // judged like the others.
        if (file == m_change.file && !(m_change.deleted && tree.contains(file)))
            continue;
        const bool old = holds(tree, m_versions.old, file);
        const bool saved = holds(tree, m_versions.saved, file);
        // A file that is the same in both versions says nothing about which one the project is at.
        if (old && saved)
            continue;
        // Being absent already counts as holding a version that lacks the file, so only a file
        // that both versions have can end up as lost.
        if (old)
            found.old << file;
        else if (saved)
            found.saved << file;
        else if (!tree.contains(file))
            found.lost << file;
        else
            found.foreign << file;
    }
    // Only the old and saved lists decide: 3 old and 0 saved is Old, 0 and 3 is Saved, 1 and 2 is
    // Mixed, and none of either is Old. Foreign and lost files do not show in the version, so a
    // caller has to look at those lists as well.
    found.version = found.old.isEmpty() ? (found.saved.isEmpty() ? Version::Old : Version::Saved)
                                        : (found.saved.isEmpty() ? Version::Old : Version::Mixed);
    return found;
}

QStringList InterruptedSaveChecker::extras(const FolderTree &tree) const
{
    QStringList found;
    for (auto entry = tree.cbegin(); entry != tree.cend(); ++entry) {
        // Neither version has these files, so they are remains of the save or were put there by
        // someone else.
        if (entry.value() != "folder" && !m_projectFiles.contains(entry.key()))
            found << entry.key();
    }
    return found;
}

void InterruptedSaveChecker::checkSignalEnd(const FolderTree &afterSignal)
{
    const Standing found = standing(afterSignal);
    // All old and all new are both accepted here, since the signal may come before or after the
    // point where the save takes effect.
    if (found.version == Version::Mixed)
        fault("signal-left-mixed", QStringLiteral("%1 old, %2 new").arg(found.old.size()).arg(found.saved.size()));
    const QStringList left = extras(afterSignal);
    if (!left.isEmpty())
        fault("signal-left-files", some(left));
}

void InterruptedSaveChecker::checkOpen(const FolderTree &before, bool record, const OpenOutcome &opened)
{
    const SaveMessages told(opened.told, m_change.folder);
    // Stands before the early return below, so that the actions on the record are held to it too.
    if (told.blamesCopyOrMove() && !m_change.folderCopiedOrMoved)
        fault("false-reason-copy", opened.told.join(" / "));
    // With a cut or damaged record the open should leave the files as it found them, mixed or not,
    // so the checks for a finished save do not apply.
    if (m_action == UserAction::CutRecord || m_action == UserAction::DamageRecord) {
        checkRecordRefused(before, opened, told);
        checkModel(opened);
        return;
    }
    // From here on the record was not tampered with by the action, so a message that calls it
    // damaged gives a false reason.
    if (told.blamesRecord())
        fault("false-reason-record", opened.told.join(" / "));
    if (!opened.loaded)
        fault("not-opened", opened.told.join(" / "));
    const Standing found = standing(opened.tree);
    if (found.version == Version::Mixed)
        fault("mixed", QStringLiteral("%1 old (%2), %3 new").arg(found.old.size()).arg(some(found.old)).arg(found.saved.size()));
    if (!found.foreign.isEmpty())
        fault("foreign-bytes", some(found.foreign));
    if (!found.lost.isEmpty())
        fault("file-lost", some(found.lost));
    if (!m_change.file.isEmpty())
        checkUserFile(opened.tree, record, told);
    // Completion and leftovers are judged only for actions that leave the files alone; after
    // others the user's change may rightly hold the save back or leave files behind.
    if (leavesFilesAlone(m_action)) {
        if (record && found.version != Version::Saved)
            fault("not-completed", "the record was whole and nothing was changed, and the project is not all new");
        const QStringList left = extras(opened.tree);
        if (!left.isEmpty())
            fault("leftovers", some(left));
    }
    const bool claimed = told.claimCompletion();
    // A claim is true only when there was a record and the judged files are all new, none foreign
    // or lost. The user's changed file is not among them, so keeping that edit does not make the
    // claim false.
    if (claimed && (!record || found.version != Version::Saved || !found.foreign.isEmpty() || !found.lost.isEmpty()))
        fault("false-completion", opened.told.join(" / "));
    QStringList placed;
    // Compares with the state just before the open. Changes to files outside both versions, such
    // as a temporary file removed, need no message; a changed project file does.
    for (const QString &file : differences(before, opened.tree)) {
        if (m_projectFiles.contains(file))
            placed << file;
    }
    if (!placed.isEmpty() && !claimed)
        fault("completed-silently", QStringLiteral("the open changed %1 without saying the save completed").arg(some(placed)));
    checkModel(opened);
}

void InterruptedSaveChecker::checkUserFile(const FolderTree &after, bool record, const SaveMessages &told)
{
    const QString &file = m_change.file;
    // A deleted file may come back if a message names it. An edited one must keep exactly the
    // user's bytes, and its absence counts as overwritten.
    if (m_change.deleted) {
        if (after.contains(file) && !told.names(file))
            fault("deletion-undone-silently", file);
    } else if (!after.contains(file) || after.value(file) != m_change.bytes) {
        fault("user-edit-overwritten", file);
    }
    // Asked even when the user's bytes were kept, because the user has to learn which file the
    // save did not simply replace.
    if (record && !told.names(file))
        fault("user-file-unnamed", file);
    if (record && m_change.pending)
        checkNewBytesKept(after, told);
}

void InterruptedSaveChecker::checkNewBytesKept(const FolderTree &after, const SaveMessages &told)
{
    const QString &file = m_change.file;
    const QByteArray saved = m_versions.saved.value(file);
    // The new bytes are back at the file's own path, so no other file has to hold them.
    if (m_change.deleted && after.value(file) == saved)
        return;
    // Looks through the whole tree, as the new bytes may be kept under any name. When several
    // files hold them, one named in a message is enough.
    QStringList holders;
    for (auto entry = after.cbegin(); entry != after.cend(); ++entry) {
        if (entry.key() != file && entry.value() == saved)
            holders << entry.key();
    }
    if (holders.isEmpty())
        fault("new-bytes-lost", QStringLiteral("no file holds the new bytes of %1").arg(file));
    else if (std::none_of(holders.cbegin(), holders.cend(), [&told](const QString &holder) { return told.names(holder); }))
        fault("new-bytes-unnamed", QStringLiteral("no message says where the new bytes of %1 are (%2)").arg(file, some(holders)));
}

void InterruptedSaveChecker::checkRecordRefused(const FolderTree &before, const OpenOutcome &opened, const SaveMessages &told)
{
    // Any difference counts, in files outside the project's versions too; the standing is worked
    // out only to describe the damage in the fault text.
    const QStringList changed = differences(before, opened.tree);
    if (!changed.isEmpty()) {
        const Standing found = standing(opened.tree);
        fault("damaged-record-followed", QStringLiteral("the open changed %1, and left %2 files old and %3 new")
                                             .arg(some(changed))
                                             .arg(found.old.size())
                                             .arg(found.saved.size()));
    }
    // Leaving the files alone is not enough: the user must also be told about the record, and must
    // not be told that the save completed.
    if (!told.blamesRecord())
        fault("damaged-record-unreported", opened.told.isEmpty() ? QStringLiteral("nothing told") : opened.told.join(" / "));
    if (told.claimCompletion())
        fault("false-completion", opened.told.join(" / "));
}

void InterruptedSaveChecker::checkModel(const OpenOutcome &opened)
{
    if (!opened.loaded)
        return;
    const QByteArray system = opened.tree.value(familySystemFile);
    // A deleted description has no user bytes to compare with, so it is left to the two versions.
    const bool userSystem = m_change.file == QLatin1String(familySystemFile) && !m_change.deleted;
    QString expected;
    // Which hub name to expect follows from the description on disk: "Depths" for the saved
    // version, "Levels" for the old one. An edited description counts for the version it was
    // edited from, and the second test needs no fromSaved because the first has already taken
    // those edits. Bytes that match none of these leave expected empty, and nothing is compared.
    if (system == m_versions.saved.value(familySystemFile) || (userSystem && system == m_change.bytes && m_change.fromSaved))
        expected = QStringLiteral("Depths");
    else if (system == m_versions.old.value(familySystemFile) || (userSystem && system == m_change.bytes))
        expected = QStringLiteral("Levels");
    if (!expected.isEmpty() && opened.hub != expected)
        fault("model-disagrees", QStringLiteral("the system description names %1, the opened model %2")
                                     .arg(expected, opened.hub.isEmpty() ? "neither" : opened.hub));
}

void InterruptedSaveChecker::checkReopen(const OpenOutcome &first, const OpenOutcome &second)
{
    // The first open must leave nothing to do, so the second may neither change a file nor claim a
    // completion. Both go under the same kind of fault.
    const QStringList changed = differences(first.tree, second.tree);
    if (!changed.isEmpty())
        fault("reopen-changed", QStringLiteral("a second open changed %1").arg(some(changed)));
    if (SaveMessages(second.told, m_change.folder).claimCompletion())
        fault("reopen-changed", QStringLiteral("a second open claims completion: %1").arg(second.told.join(" / ")));
}

void InterruptedSaveChecker::checkOutside(const FolderTree &before, const FolderTree &after)
{
    // There is no exception for the user's change here: one path that differs is a fault.
    const QStringList changed = differences(before, after);
    if (!changed.isEmpty())
        fault("outside-changed", some(changed));
}
