#pragma once

#include "model/ReadControl.h"
#include "model/TraceSource.h"

#include <QList>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class Node;
class QThread;
class QTreeWidgetItem;
class Tracer;

// Opens trace files without holding up the window: each file is read on a worker thread,
// one file after the other, while the window goes on painting. The files asked for
// together form one batch whose nodes join the viewer in one step once all of them are
// read, so that each view aligns its clocks once for them; refusals are reported then,
// in the order of the files. Cancelling drops the batch in hand and those waiting, and
// leaves the viewer as it was. Batches asked for while one loads wait their turn.
class TraceLoad : public QObject
{
    Q_OBJECT
public:
    // How often the progress is told while a file is read.
    static constexpr int progressIntervalMs = 100;

    TraceLoad(Tracer& tracer, QTreeWidgetItem* projectsRoot, QObject* parent = nullptr);
    // Stops a read in progress and waits for its thread.
    ~TraceLoad() override;

    void load(const QStringList& paths, TraceSource source);
    void cancel();
    bool isLoading() const { return batch != nullptr; }

signals:
    // A batch begins to load.
    void started();
    // How far the batch in hand is: bytes read of all its files, the file being read.
    void progress(qint64 bytesRead, qint64 totalBytes, const QString& fileName);
    // The nodes of a batch have joined the viewer (none when all were refused).
    void nodesAdded(const QList<Node*>& nodes);
    // No batch is left to load, after the last one was added or cancelled.
    void finished();

private:
    struct File {
        QString path;
        qint64 size = 0;
        std::unique_ptr<Node> node;
        QString refusal;
    };
    struct Batch {
        TraceSource source = FROM_TRACER;
        std::vector<File> files;
        size_t reading = 0; // index of the file being read
        qint64 bytesBefore = 0; // bytes of the files before it
        qint64 totalBytes = 0;
    };

    void startNextBatch();
    void readNextFile();
    void fileRead();
    void addBatch();
    void tellProgress();

    Tracer& tracer;
    QTreeWidgetItem* projectsRoot;
    QQueue<std::shared_ptr<Batch>> waiting;
    std::shared_ptr<Batch> batch;
    QThread* worker = nullptr;
    std::unique_ptr<ReadControl> control;
    QTimer progressTimer;
};
