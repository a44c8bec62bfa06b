#pragma once

// Judges what opening a project did after an interrupted save and what the user
// did since: every file of the project holds its old bytes, its new bytes or the
// user's own; the files the user left alone are all old or all new; nothing
// outside the project folder changed; what the designer told is true.
//
// The faults, by kind:
// - every member: outside-changed (a file outside the opened folder changed),
//   model-disagrees (the opened model's hub is not the one the system description
//   on disk names), reopen-changed (a second open changed a file or claimed
//   completion), false-reason-copy (a message says "copied" or "moved" where the
//   folder was neither), signal-left-mixed and signal-left-files (after SIGTERM,
//   before anything else, the project was not all old or all new, or a temporary
//   file or the record was left);
// - a cut or damaged record: damaged-record-followed (the open changed any file of
//   the folder: project files, temporary files, the record), damaged-record-
//   unreported (no sentence of a message names the record and says it is
//   damaged, cut, incomplete, "no record" … : see SaveMessages::blamesRecord),
//   false-completion (a message claims completion);
// - every other action: false-reason-record (a message blames the record, which
//   is whole), not-opened, mixed, foreign-bytes (neither old nor new nor the
//   user's), file-lost, false-completion (completion claimed while the record was
//   not there, or the project, the user's file aside, is not all new),
//   completed-silently (the open changed project files and no message claims
//   completion);
// - nothing, copy, move: not-completed (the record was there and the project is not
//   all new after the open), leftovers (a temporary file, the record or any other
//   file that is no file of the project is left);
// - edit, delete: user-edit-overwritten (the edited file lacks the user's bytes),
//   deletion-undone-silently (the deleted file is back and no message names it),
//   user-file-unnamed (the record was there and no message names the file the
//   user changed), new-bytes-lost and new-bytes-unnamed (the file's new bytes
//   waited beside it under a record, and after the open no other file of the
//   folder holds them, or no message names one that does).

#include "InterruptedSaveFamily.h"

#include <QStringList>

// What the designer told while it opened a project, read for its content rather
// than its wording: whether it claims the save completed, which files it names,
// whether it speaks of the save's record, whether it blames a copy or a move.
class SaveMessages
{
public:
    // The calls as the prompt recorder keeps them ("kind|title|text"), and the
    // folder of the project they are about.
    SaveMessages(const QStringList &calls, const QString &folder);

    bool any() const { return !m_calls.isEmpty(); }
    // A message other than a question says, in some clause without a negation
    // ("not", "cannot", "n't", "never", "unable", "refused" …), that the save
    // completed or is complete.
    bool claimCompletion() const;
    // A message holds the file's path in the project, its absolute path or its
    // name standing alone (not inside a longer name).
    bool names(const QString &file) const;
    // A sentence of a message names the record (or speaks of a "record") and
    // says it is damaged, cut, incomplete, no record, or does not match.
    bool blamesRecord() const;
    // A message says the folder was "copied" or "moved".
    bool blamesCopyOrMove() const;

private:
    QStringList m_calls;
    QString m_folder;
};

// What one open of the project found and left.
struct OpenOutcome
{
    bool loaded = false;
    // The name of the hub in the opened model: Depths after the save, Levels before it.
    QString hub;
    QStringList told;
    FolderTree tree;
};

class InterruptedSaveChecker
{
public:
    InterruptedSaveChecker(const SaveVersions &versions, UserAction action, const UserChange &change);

    // A designer ended by SIGTERM leaves the project all old or all new and no
    // file of the save beside it.
    void checkSignalEnd(const FolderTree &afterSignal);
    // The first open, from the folder as the user left it (record: whether the
    // save's record was there).
    void checkOpen(const FolderTree &before, bool record, const OpenOutcome &opened);
    // A second open changes nothing and claims nothing.
    void checkReopen(const OpenOutcome &first, const OpenOutcome &second);
    // Nothing outside the opened folder changed.
    void checkOutside(const FolderTree &before, const FolderTree &after);

    // Each fault as "kind: detail"; empty when the member is right.
    const QStringList &faults() const { return m_faults; }
    // The kind of a fault of faults().
    static QString kindOf(const QString &fault) { return fault.section(':', 0, 0); }

private:
    enum class Version { Old, Saved, Mixed };
    // How the project's files in the tree stand against the two versions; the
    // user's file is left out unless it was deleted and is back.
    struct Standing
    {
        Version version = Version::Old;
        QStringList old, saved, foreign, lost;
    };
    Standing standing(const FolderTree &tree) const;
    // The files of the tree that are no file of the project (temporary files,
    // the record, kept bytes).
    QStringList extras(const FolderTree &tree) const;
    void checkUserFile(const FolderTree &after, bool record, const SaveMessages &told);
    // The new bytes of a file the user changed while they waited beside it are
    // kept, and a message says where.
    void checkNewBytesKept(const FolderTree &after, const SaveMessages &told);
    void checkRecordRefused(const FolderTree &before, const OpenOutcome &opened, const SaveMessages &told);
    void checkModel(const OpenOutcome &opened);
    void fault(const QString &kind, const QString &detail);

    const SaveVersions &m_versions;
    UserAction m_action;
    const UserChange &m_change;
    QStringList m_projectFiles;
    QStringList m_faults;
};
