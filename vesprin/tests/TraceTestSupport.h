#pragma once

#include "model/Node.h"
#include "model/TraceTables.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Writes trace documents into a temporary folder and reads them into nodes.
class TraceFiles
{
public:
    TraceFiles()
        : tables(TraceTables::builtIn())
    {
    }

    QString write(const QByteArray& content, const QString& name = "node.trace")
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The node read from the document, or null with the thrown message in *refusal.
    std::unique_ptr<Node> load(const QByteArray& content, QString* refusal = nullptr)
    {
        try {
            return std::make_unique<Node>(write(content), nullptr, FROM_TRACER, tables);
        } catch (const QString& message) {
            if (refusal)
                *refusal = message;
            return nullptr;
        }
    }

    QTemporaryDir folder;
    TraceTables tables;
};

// A document with a node of ID 5 (width 8), one counter at 1 GHz in the high counter
// form, and the given events.
inline QByteArray traceWithEvents(const QByteArray& events, const QByteArray& declarations = QByteArray())
{
    return "<t>\n<node id=\"5\" name=\"five\"/>\n" + declarations
        + "<trace lowCounterHz=\"0\" highCounterHz=\"1000000000\"/>\n" + events + "</t>\n";
}

// A trace of `events` task switches, one per millisecond among three tasks (a 1 MHz low
// counter under a 1 Hz high counter), whose glitched events (by index) carry a broken
// high counter of 4294967295, far ahead of the rest; the event with index i stands on
// line glitchedTraceFirstEventLine + i.
constexpr int glitchedTraceFirstEventLine = 9;
inline QByteArray glitchedTrace(int events, const QList<int>& glitched = {0, 1, 2})
{
    QByteArray text = "<t>\n<node id=\"2\" name=\"glitchy\"/>\n<tasks>\n<task id=\"0\" name=\"Kernel\"/>\n"
                      "<task id=\"1\" name=\"Idle\"/>\n<task id=\"2\" name=\"Worker\"/>\n</tasks>\n"
                      "<trace lowCounterHz=\"1000000\" highCounterHz=\"1\"/>\n";
    for (int i = 0; i < events; ++i) {
        const quint32 high = glitched.contains(i) ? 4294967295u : quint32(i / 1000);
        text += QString("<event type=\"0\" lowCounter=\"%1\" highCounter=\"%2\" param1=\"1\" param2=\"%3\"/>\n")
                    .arg(i % 1000 * 1000)
                    .arg(high)
                    .arg(i % 3)
                    .toUtf8();
    }
    return text + "</t>\n";
}

// One event element; its time in nanoseconds is the high counter at 1 GHz.
inline QByteArray eventAt(int type, quint32 ns, qint32 param1, qint32 param2)
{
    return QString("<event type=\"%1\" lowCounter=\"0\" highCounter=\"%2\" param1=\"%3\" param2=\"%4\"/>\n")
        .arg(type)
        .arg(ns)
        .arg(param1)
        .arg(param2)
        .toUtf8();
}
