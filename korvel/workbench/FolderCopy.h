#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>

#include <sys/types.h>

#include <vector>

class MadePaths;
class QDir;

// The copy of folders of a project (or of any folder) into another folder: the copy
// holds every file, folder and link of them as the original holds it. Each file has
// its bytes, up to the size it had when its copy began (the holes of a sparse file
// stay holes where the file system allows); names are kept as bytes, whatever their
// encoding; files and folders keep their permissions, the set-user-ID, set-group-ID
// and sticky bits too where the user may set them; a link is copied as a link and
// never followed, with its text: a relative link whose target lies in the copy (in a
// folder copied, or the folder copied from itself) points into the copy, and one
// whose target is not copied is given the path that leads where it led; an absolute
// link into the folders copied is given the same place in the copy, any other
// absolute one keeps its text. Hidden
// entries come along, but for the temporary files of saves and the paths left out.
// What the copy cannot make so (a folder that cannot be read, a name the file
// system of the copy refuses, a pipe, socket or device, a file already in its place)
// is named among the failures with its reason, and the copy goes on. The paths the
// copy makes are noted in made, each folder before what it holds, each as it is made.
class FolderCopy
{
public:
    FolderCopy(const QString &from, const QString &to, MadePaths *made);

    // Leaves the path under from, and all it holds, out of the copy.
    void leaveOut(const QString &path);
    // Copies the folders at the relative paths under from (empty: from itself) to
    // the same places under to, whose parents must exist; a folder that does not
    // exist gives an empty copy.
    void copy(const QStringList &folders);
    // Gives the folders copied the permissions of their originals, which may let
    // nothing more be made in them: the last step of the copy. False, with the
    // failure named, when one cannot take them; the folders then have those they
    // were made with again, so that what the copy made can be taken back.
    bool keepFolderPermissions();
    // What could not be copied, each as "<path in the copy>: <reason>".
    const QStringList &failures() const { return m_failures; }

private:
    struct CopiedFolder
    {
        QByteArray path;
        mode_t mode;
        dev_t device;
        ino_t inode;
    };

    void copyTree(const QByteArray &relative);
    void copyFolder(int folder, mode_t mode, const QByteArray &relative, const QByteArray &to);
    void copyEntry(int folder, const QByteArray &name, const QByteArray &relative, const QByteArray &to);
    void copyFile(int folder, const QByteArray &name, const QByteArray &to);
    void copyLink(int folder, const QByteArray &name, const QByteArray &relativeFolder, const QByteArray &to);
    bool makeFolder(const QByteArray &to, mode_t mode);
    QByteArray linkTextInCopy(const QByteArray &relativeFolder, const QByteArray &text) const;
    QByteArray absoluteLinkTextInCopy(const QByteArray &text) const;
    bool liesInCopy(const QByteArrayList &components) const;
    void fail(const QByteArray &path, const QString &reason);

    QByteArray m_from;
    // The folder copied from with its links resolved, from which a link that leads
    // out of the copy is given its path.
    QByteArray m_resolvedFrom;
    QByteArray m_to;
    MadePaths *m_made;
    // Relative to from.
    QByteArrayList m_copied;
    QByteArrayList m_leftOut;
    std::vector<CopiedFolder> m_folders;
    QStringList m_failures;
};

// Copies the folder tree from into the new folder to (its parent must exist) with a
// FolderCopy, the paths left out excepted; an existing file is never replaced.
// Returns the failures. The paths the copy made are noted in made when it is not
// null; without it, what the copy made stays.
QStringList copyDirectory(const QDir &from, const QDir &to, const QStringList &leftOut = QStringList(),
                          MadePaths *made = nullptr);
