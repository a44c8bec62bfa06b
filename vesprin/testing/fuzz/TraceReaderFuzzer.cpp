// Feeds arbitrary bytes to the trace-file reader as a trace file and reads every
// record and packet of what it accepts; then reads the same bytes with the streaming
// XML reader at once and a few bytes at a time, which must agree. Refusals are
// expected; crashes, hangs, disagreements and sanitizer findings are not.
#include "model/Node.h"
#include "ScannerRecording.h"
#include "model/TraceTables.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* folder = nullptr;
const TraceTables* tables = nullptr;

void readAsNode(const QByteArray& bytes)
{
    const QString path = folder->filePath("input.trace");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(bytes);
    file.close();
    try {
        const Node node(path, nullptr, FROM_TRACER, *tables);
        for (int i = 0; i < node.eventCount(); ++i)
            node.record(i);
        for (quint32 key : node.packetKeys())
            node.packetIndex.values(key);
    } catch (const QString&) {
    }
}

void readInChunks(QByteArray bytes, int chunk)
{
    QBuffer whole(&bytes);
    whole.open(QIODevice::ReadOnly);
    QStringList wholeElements;
    const QString wholeOutcome = outcome(whole, &wholeElements);
    TrickleDevice trickle(bytes, chunk);
    QStringList trickleElements;
    if (outcome(trickle, &trickleElements) != wholeOutcome || trickleElements != wholeElements)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    folder = new QTemporaryDir;
    tables = new TraceTables(TraceTables::builtIn());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    readAsNode(bytes);
    readInChunks(bytes, size > 0 ? 1 + data[0] % 16 : 1);
    return 0;
}
