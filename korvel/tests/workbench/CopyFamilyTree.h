#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>

#include <random>

#include <sys/types.h>

// Draws, from a seed, what a project's Source and Include folders hold, the way
// real folders hold it, and makes it on disk with the system's own calls: files
// and folders of every mode (set-user-ID, sticky and read-only folders among
// them), folders and files that cannot be read, links into the tree, out of it,
// up out of it, to each other, dangling, absolute and relative, names of any
// bytes, empty and deep folders, large and sparse files, pipes and sockets, the
// project's trash; and, in its own slower mode, a file that grows while it is
// copied. The same seed and options make the same tree.
class CopyFamilyTree
{
public:
    struct Options
    {
        quint64 seed = 1;
        int entries = 24; // forms drawn for one member
        // Only these forms, when not empty: each once, then drawn among them.
        QStringList forms;
        // The chance that a member holds something no copy can make (a folder or
        // file that cannot be read, a pipe, a socket) or a name that is not UTF-8.
        double uncopyableChance = 0.2;
        double oddNameChance = 0.2;
        qint64 largeBytes = 4 << 20;
        qint64 sparseBytes = 64 << 20;
        bool growing = false; // Source/grow.log, appended to while it is copied
        qint64 growingStartBytes = 64 << 20;
    };

    // Every form a member can hold; the last ones only on request.
    static QStringList allForms();
    // The forms that no copy can make, and the odd names a copy may refuse.
    static bool isUncopyable(const QString &form);
    static bool isOddName(const QString &form);

    // Makes the tree under project/Source and project/Include (both exist) and
    // what its links point at outside, under outside/.
    static CopyFamilyTree make(const Options &options, const QByteArray &project, const QByteArray &outside);

    // The form of each entry made, by its path relative to the project folder.
    const QMap<QByteArray, QString> &forms() const { return m_forms; }
    // The form that an entry belongs to: its own, or that of the nearest folder
    // above it that the tree made.
    QString formOf(const QByteArray &path) const;
    // The distinct forms drawn, sorted.
    QStringList drawnForms() const;
    // The file that grows while it is copied, empty when none.
    QByteArray growingFile() const { return m_growingFile; }
    // The byte at an offset of the large and sparse files.
    static char patternByte(qint64 offset);

private:
    CopyFamilyTree(const Options &options, const QByteArray &project, const QByteArray &outside);

    struct Folder
    {
        QByteArray path; // relative to the project folder
        int depth;
    };

    void draw(const QString &form);
    void makeFile(const QByteArray &path, const QByteArray &bytes, mode_t mode, const QString &form);
    void makeFolder(const QByteArray &path, mode_t mode, const QString &form, bool enterable);
    void makeLink(const QByteArray &path, const QByteArray &text, const QString &form);
    void makeLargeFile(const QByteArray &path, qint64 bytes, bool sparse, const QString &form);
    void makeSpecial(const QByteArray &path, bool socket, const QString &form);
    void applyModes();

    quint64 below(quint64 n) { return n == 0 ? 0 : m_random() % n; }
    const Folder &someFolder();
    QByteArray freshName(const QByteArray &folder, const QByteArray &wanted);
    QByteArray plainName(const char *suffix);
    QByteArray someContents();
    QByteArray absolute(const QByteArray &relative) const { return m_project + '/' + relative; }
    static int depthOf(const QByteArray &relative) { return int(relative.count('/')) + 1; }

    Options m_options;
    QByteArray m_project;
    QByteArray m_outside;
    std::mt19937_64 m_random;
    QList<Folder> m_folders; // folders new entries may go into
    QList<QByteArray> m_files; // plain files, for links to point at
    QMap<QByteArray, QString> m_forms;
    QList<QPair<QByteArray, mode_t>> m_modes; // set once everything is made, last first
    QByteArray m_growingFile;
    int m_counter = 0;
};
