#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

class FlowDocument;
class PXSystem;

// The parsed documents of the project's source files, one per path, each
// reporting the functions of its file to the system for the body it was first
// watched for. The documents are children of the system.
class PXSourceWatcher
{
public:
    explicit PXSourceWatcher(PXSystem *system);

    // The document of the file at path, made on the first call for a file that
    // exists; null when the file does not exist.
    FlowDocument *watch(const QString &path, const QString &bodyName);
    // Closes the document of the file, whose definitions report their removal.
    void close(const QString &path);
    // Opens the source files of every body and scans them under a "Parsing..."
    // progress report.
    void scanBodies();

private:
    PXSystem *m_system;
    // By the path they were watched under.
    QHash<QString, QPointer<FlowDocument>> m_documents;
};
