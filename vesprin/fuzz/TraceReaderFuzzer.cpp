// Feeds arbitrary bytes to the trace-file reader as a trace file and reads every
// record and packet of what it accepts. Refusals are expected; crashes, hangs and
// sanitizer findings are not.
#include "Node.h"
#include "TraceTables.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {
QTemporaryDir* folder = nullptr;
const TraceTables* tables = nullptr;
}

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
    const QString path = folder->filePath("input.trace");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    try {
        const Node node(path, nullptr, FROM_TRACER, *tables);
        qint64 sum = 0;
        for (int i = 0; i < node.eventCount(); ++i)
            sum += node.record(i).relTs + node.record(i).argument2;
        for (quint32 key : node.packetKeys())
            sum += node.packetIndex.values(key).size();
        Q_UNUSED(sum);
        return 0;
    } catch (const QString&) {
        return 0;
    }
}
