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
