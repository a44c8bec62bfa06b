#include "widgets/TraceLoad.h"

#include "model/Node.h"
#include "model/Tracer.h"

#include <QFileInfo>
#include <QThread>

TraceLoad::TraceLoad(Tracer& tracer, QTreeWidgetItem* projectsRoot, QObject* parent)
    : QObject(parent)
    , tracer(tracer)
    , projectsRoot(projectsRoot)
{
    progressTimer.setInterval(progressIntervalMs);
    connect(&progressTimer, &QTimer::timeout, this, &TraceLoad::tellProgress);
}

TraceLoad::~TraceLoad()
{
    waiting.clear();
    if (worker) {
        control->cancel();
        worker->wait();
        delete worker;
    }
}

void TraceLoad::load(const QStringList& paths, TraceSource source)
{
    if (paths.isEmpty())
        return;
    auto next = std::make_shared<Batch>();
    next->source = source;
    for (const QString& path : paths) {
        File file;
        file.path = path;
        file.size = QFileInfo(path).size();
        next->totalBytes += file.size;
        next->files.push_back(std::move(file));
    }
    waiting.enqueue(next);
    if (!batch)
        startNextBatch();
}

// A batch whose files are all read is being added, which is not cut short.
void TraceLoad::cancel()
{
    waiting.clear();
    if (control)
        control->cancel();
}

void TraceLoad::startNextBatch()
{
    if (waiting.isEmpty()) {
        emit finished();
        return;
    }
    batch = waiting.dequeue();
    emit started();
    readNextFile();
}

// Files refused before reading are passed over; their refusals wait for the batch's end.
void TraceLoad::readNextFile()
{
    while (batch->reading < batch->files.size()) {
        File& file = batch->files[batch->reading];
        try {
            tracer.checkTracefile(file.path);
            break;
        } catch (const QString& refusal) {
            file.refusal = refusal;
            batch->bytesBefore += file.size;
            ++batch->reading;
        }
    }
    if (batch->reading == batch->files.size()) {
        addBatch();
        return;
    }
    control = std::make_unique<ReadControl>();
    const Tracer* reader = &tracer;
    ReadControl* reading = control.get();
    const std::shared_ptr<Batch> owner = batch;
    worker = QThread::create([reader, reading, owner] {
        File& file = owner->files[owner->reading];
        try {
            file.node = reader->readNode(file.path, owner->source, reading);
        } catch (const QString& refusal) {
            file.refusal = refusal;
        }
    });
    connect(worker, &QThread::finished, this, &TraceLoad::fileRead);
    worker->start();
    tellProgress();
    progressTimer.start();
}

void TraceLoad::fileRead()
{
    progressTimer.stop();
    worker->deleteLater();
    worker = nullptr;
    const bool cancelled = control->cancelled();
    control.reset();
    if (cancelled) {
        batch.reset();
        startNextBatch();
        return;
    }
    batch->bytesBefore += batch->files[batch->reading].size;
    emit progress(batch->bytesBefore, batch->totalBytes, QFileInfo(batch->files[batch->reading].path).fileName());
    ++batch->reading;
    readNextFile();
}

// The nodes join in the order of their files; a node refused now (its file opened in
// the meantime, or its ID in use) is dropped like one refused while it was read. The
// batch stays in hand until its nodes are shown: boxes shown meanwhile run event loops,
// in which further loads only queue.
void TraceLoad::addBatch()
{
    const std::shared_ptr<Batch> done = batch;
    QList<Node*> added;
    for (File& file : done->files) {
        if (file.node) {
            try {
                added << tracer.addNode(std::move(file.node), projectsRoot);
            } catch (const QString& refusal) {
                file.refusal = refusal;
            }
        }
        if (!file.refusal.isEmpty())
            tracer.refuse(file.refusal, file.path, done->source);
    }
    emit nodesAdded(added);
    batch.reset();
    startNextBatch();
}

void TraceLoad::tellProgress()
{
    if (!batch || !control)
        return;
    const File& file = batch->files[batch->reading];
    emit progress(batch->bytesBefore + control->bytesRead(), batch->totalBytes, QFileInfo(file.path).fileName());
}
