#pragma once

#include "TreeSnapshot.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Judges a Save Project As copy of a project's Source and Include folders against
// the original, from snapshots taken with the system's own calls. A copy that was
// made must hold every entry as the original holds it: its bytes, its name as
// bytes, its mode (folders too), links as links (a relative link whose target
// lies inside the copied folders as written; any other still pointing at the
// place it pointed at, or, an absolute one into the copied folders, at that
// place in the copy, and one to the project folder itself, as written, at the
// copy's), nothing of the project's trash, and nothing more. What no
// copy can make (a folder or file the copying process cannot read, a pipe, a
// socket) must instead fail the copy with a message that names it with its
// reason, and a failed copy leaves no folder behind; a name that is not UTF-8
// may be refused the same way. A file that grows while it is copied is copied to
// its size when its copy began (it grows only once it is read), as the start of
// what it holds. The original is never changed.
class CopyComparison
{
public:
    struct Difference
    {
        QString kind;
        QByteArray path; // relative to the project folder; empty for the whole copy
        QString detail;
    };

    struct Inputs
    {
        QByteArray originalFolder; // absolute, without links on the way
        QByteArray copyFolder;
        TreeSnapshot before; // the original's Source and Include before the command
        TreeSnapshot after; // the same after it
        TreeSnapshot copy; // the copy's Source and Include
        bool copyFolderExists = false;
        bool copied = false; // the command ended with the copy open
        QStringList told; // every box's text, in turn
        QByteArray growingFile; // relative; empty for none
        qint64 growingStartSize = 0;
    };

    static QList<Difference> compare(const Inputs &inputs);

    // Whether the text names the path (relative to a project folder): its bytes
    // as UTF-8, any byte that is not UTF-8 or a control character shown in one of
    // the usual ways.
    static bool names(const QString &text, const QByteArray &path, QString *line = nullptr);
    // The place a link's text leads to from the folder that holds it, by the
    // text alone ("." and ".." taken as written).
    static QByteArray placeOf(const QByteArray &linkFolder, const QByteArray &text);
    // The bytes for people to read: control bytes, backslashes and those asked
    // for as \xNN; bytes beyond ASCII too, unless they are all valid UTF-8.
    static QByteArray shown(const QByteArray &bytes, const char *alsoEscaped = "");
    // Whether the bytes are valid UTF-8.
    static bool isUtf8(const QByteArray &bytes);

private:
    explicit CopyComparison(const Inputs &inputs)
        : m_in(inputs)
    {
    }

    void compareMadeCopy();
    void compareFailedCopy();
    void compareOriginal();
    void compareEntry(const QByteArray &path, const TreeSnapshot::Entry &original, const TreeSnapshot::Entry &copy);
    void compareLink(const QByteArray &path, const QByteArray &originalText, const QByteArray &copyText);
    void compareGrowingFile(const QByteArray &path, const TreeSnapshot::Entry &copy);
    void add(const QString &kind, const QByteArray &path, const QString &detail = QString());

    // What no copy can make, by the original's snapshot: "unreadable-folder",
    // "unreadable-file" or "special-file"; empty for what can be copied.
    static QString uncopyable(const TreeSnapshot::Entry &entry);
    static bool isTrash(const QByteArray &path);
    static bool isCopiedPlace(const QByteArray &place, const QByteArray &folder);
    static bool hasReason(const QString &line);
    static QByteArray folderOf(const QByteArray &path);

    const Inputs &m_in;
    QList<Difference> m_differences;
};
