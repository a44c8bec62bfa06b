#pragma once

// The family of interrupted saves: a designer renames a hub that many sources
// of a random project call and saves; it is stopped at a random point of that
// save and killed (SIGKILL) or ended (SIGTERM) there; then the user handles the
// project in one of several ways before it is opened again. Each member is drawn
// from its seed alone.

#include <QByteArray>
#include <QMap>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <string>

// A folder tree: each file or folder relative to the folder, with the bytes of
// a file ("folder" for a folder).
using FolderTree = QMap<QString, QByteArray>;

// What the user does between the end of the designer and the next open.
enum class UserAction {
    Nothing,
    EditPending,  // edits a file whose new bytes still wait beside it
    EditPlaced,   // edits a file whose new bytes have taken its place
    Delete,       // deletes a source the save writes
    CutRecord,    // cuts the record of the save at a random offset
    DamageRecord, // changes one random byte of the record
    Copy,         // copies the folder elsewhere and opens the copy
    Move,         // moves the folder elsewhere and opens it there
};
const int userActionCount = 8;
QString userActionName(UserAction action);

// Whether the action leaves the project's files as the designer left them.
bool leavesFilesAlone(UserAction action);

// The project as it was before the save, and as the save leaves it when it
// runs to its end.
struct SaveVersions
{
    FolderTree old;
    FolderTree saved;
    // The project's files whose bytes the save changes.
    QStringList changed() const;
};

// What the user's action did to the project, seen from the folder that is opened next.
struct UserChange
{
    QString folder;        // the folder opened next (the copy, the moved folder)
    QString file;          // the file the user edited or deleted, relative to it; empty when none
    bool deleted = false;
    bool pending = false;  // whether the file's new bytes waited beside it
    QByteArray bytes;      // the bytes the user left in the file
    bool fromSaved = false; // whether the user's bytes were made from the file's new bytes
    bool folderCopiedOrMoved = false;
};

class InterruptedSave
{
public:
    explicit InterruptedSave(quint32 seed);

    quint32 seed() const { return m_seed; }
    UserAction action() const { return m_action; }
    int signalNumber() const { return m_signal; }
    // One line that says what was drawn and done.
    QString description() const;

    // Writes the project into the folder (a harbour whose Locks body lists the
    // drawn sources), saved once as the designer saves it.
    bool makeProject(const QString &folder) const;
    // The project's two versions, made in a folder of their own.
    SaveVersions versions() const;

    // Runs the designer's save in the folder and ends it at the drawn point; false
    // with the reason when the designer did not get there.
    bool interrupt(const QString &folder, QString *problem);
    // Draws the point of the save where it is ended, and the signal: again for a
    // member whose first point left nothing the action could work on.
    void drawKill();

    // Does the drawn action to the project in the folder, as the designer left
    // it; false when the folder offers nothing it could work on (no pending
    // file, no record).
    bool act(const QString &folder, const SaveVersions &versions, UserChange *change);

private:
    int savedFileEstimate() const;
    bool editFile(const QString &folder, const SaveVersions &versions, bool pending, UserChange *change);
    bool deleteFile(const QString &folder, const SaveVersions &versions, UserChange *change);
    bool changeRecord(const QString &folder);
    bool copyOrMove(const QString &folder, UserChange *change);

    quint32 m_seed;
    QRandomGenerator m_random;
    int m_sources;
    QList<int> m_callers;
    UserAction m_action;
    int m_signal = 0;
    std::string m_stopPoint;
    QString m_seen;
    QString m_done;
};

// The project file and the system description of every member, in its folder.
extern const char familyProjectFile[];
extern const char familySystemFile[];
// The record a save leaves in the project folder while its files take their places.
extern const char saveRecordName[];
// The temporary files of a save that wait beside the file (relative to the folder).
QStringList temporariesBeside(const QString &folder, const QString &file);
