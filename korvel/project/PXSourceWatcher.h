#pragma once

#include "editor/FlowDocument.h"

#include <QHash>
#include <QPointer>
#include <QString>

class PXSystem;

// The parsed documents of the project's source files, one per file, each
// reporting the functions of its file to the system for the body it was first
// watched for. Two paths that name one file (through a linked folder, or with
// ".." in them) share its document. The documents are children of the system;
// they read the settings store and ask the user through the program's prompt.
class PXSourceWatcher
{
public:
    explicit PXSourceWatcher(PXSystem *system);

    // The document of the file at path, made on the first call for a file that
    // exists (filled as `filling` says); null when the file does not exist.
    FlowDocument *watch(const QString &path, const QString &bodyName,
                        FlowDocument::Filling filling = FlowDocument::FillAtOnce);
    // Closes the document of the file, whose definitions report their removal.
    void close(const QString &path);
    // Opens the source files of every body, their texts held back until they
    // are shown or edited, and starts their scans under a "Parsing..."
    // progress report: a large file goes on being scanned in slices, and
    // parsed, as the event loop comes round.
    void scanBodies();
    // Brings the analysis of every document up to date at once.
    void settleAnalyses();
    // The documents that hold edits not saved and that no editor shows (an
    // editor's page saves its own).
    QList<FlowDocument *> unshownModifiedDocuments() const;

private:
    PXSystem *m_system;
    // By the canonical path of their file.
    QHash<QString, QPointer<FlowDocument>> m_documents;

    // The key of a watched file; for a file that is gone, the key of the
    // document first watched under that path.
    QString keyOf(const QString &path) const;
};
