#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class AtomicFiles;
class FileVersion;
class FlowDocument;
class PXSystem;

// One save of a system, written whole or not at all: the system description,
// its two position files, the sources given (those that the model edited and
// no page shows, in their places or in a copy of the project) and, when the
// project has none or the save changes the RTOS folder that the description
// names (also where an earlier save of that change failed), environment.mk. Two of them that have become one
// file (a link put in place of one) refuse the save before anything is asked.
// Before any of them is written the user is asked, once for all of them,
// whether to overwrite the files that another program changed since the
// designer last read or wrote them, and for each source that was not read
// whole whether to lose what was not read; then every file is written beside
// its place and put on the disk, and only then do they all take their places,
// recorded in the project folder meanwhile (SaveJournal) so that opening the
// project finishes a save killed among them. A No, or a file that cannot be
// written, leaves every file as it was; a failure is shown naming the file and
// its cause.
class PXSystemSave
{
public:
    struct File
    {
        QString path;
        QByteArray bytes;
        // The document the file is a source of, in its place or in a copy of
        // the project; null for the system's own files.
        FlowDocument *source;
    };

    // What a save writes besides the system's own files.
    struct Options
    {
        // The documents of sources that the model edited and no page shows.
        QList<FlowDocument *> sources;
        // For a save into a copy of the project (Save As), the folder that was
        // copied: each source in it is written to its place in the copy, the
        // project's folder now, and stays modified where it is. A source whose
        // copy is a link that leads out of the copy gets a file of its own
        // there, and the file it leads to stays as it is.
        QString copiedFolder;
    };

    // The save of the system to the document at path.
    PXSystemSave(PXSystem *system, const QString &path, const Options &options);

    // The files that the save writes, in the order they are written, each with
    // the bytes it gets; none when the system cannot be written as it is.
    const QList<File> &files() const { return m_files; }
    // Asks, then writes every file; false when the system cannot be written as
    // it is, the user said No, or a file could not be written (each told).
    bool write();

private:
    // Whether the user lets the sources that were not read whole lose what was
    // not read, and the files changed outside be overwritten.
    bool mayWrite() const;
    // The version of the file as the designer last read or wrote it.
    FileVersion knownVersion(const File &file) const;
    // Notes the versions written, and the sources saved in their places as saved.
    void noteWritten(const AtomicFiles &written) const;
    // Where the source is written: its own file, or its copy in the project's
    // folder when the save goes into a copy of copiedFolder; null when it has none.
    QString placeOf(const FlowDocument *source, const QString &copiedFolder) const;

    PXSystem *m_system;
    // Whether the save goes into a copy of the project.
    bool m_copy;
    // Why the system cannot be written as it is; empty when it can.
    QString m_refusal;
    QList<File> m_files;
};
