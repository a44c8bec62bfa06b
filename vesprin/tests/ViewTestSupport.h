#pragma once

#include "PromptRecorder.h"
#include "TraceTestSupport.h"
#include "chartstage/ChartStage.h"
#include "model/Node.h"
#include "model/TraceTables.h"
#include "model/Tracer.h"
#include "tracegen/SyntheticTrace.h"
#include "widgets/chart/EventChart.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QBuffer>
#include <QByteArray>
#include <QSettings>
#include <QString>

#include <memory>
#include <vector>

// A trace document of one node, written line by line: tasks, hubs, services and events
// whose times are given in nanoseconds (the whole seconds in a low counter at 1 Hz, whose
// period of 2^32 s lets the counters tell steps of up to 68 years, and the nanoseconds of
// the second in a high counter at 1 GHz). Entity ids split at 8 bits.
class TraceDocument
{
public:
    TraceDocument(int nodeId, const QString& name)
        : nodeId(nodeId)
        , name(name)
    {
    }

    // A negative priority declares none.
    TraceDocument& task(int id, const QString& taskName, int priority = -1)
    {
        tasks += priority < 0 ? QString("<task id=\"%1\" name=\"%2\"/>\n").arg(id).arg(taskName)
                              : QString("<task id=\"%1\" name=\"%2\" priority=\"%3\"/>\n").arg(id).arg(taskName).arg(priority);
        return *this;
    }
    TraceDocument& hub(int id, const QString& hubName)
    {
        hubs += QString("<hub id=\"%1\" name=\"%2\"/>\n").arg(id).arg(hubName);
        return *this;
    }
    TraceDocument& service(int id, const QString& serviceName)
    {
        services += QString("<service id=\"%1\" name=\"%2\"/>\n").arg(id).arg(serviceName);
        return *this;
    }
    TraceDocument& event(int type, quint64 ns, qint32 param1, qint32 param2)
    {
        events += QString("<event type=\"%1\" lowCounter=\"%2\" highCounter=\"%3\" param1=\"%4\" param2=\"%5\"/>\n")
                      .arg(type)
                      .arg(qint32(quint32(ns / 1000000000u)))
                      .arg(ns % 1000000000u)
                      .arg(param1)
                      .arg(param2);
        return *this;
    }
    // A switch to a local task of this node.
    TraceDocument& switchTo(int task, quint64 ns) { return event(L1_TASK_SWITCH, ns, 1, entity(nodeId, task)); }
    // A packet event of the packet `number` that task `senderTask` of node `sender` sent,
    // at hop `hop`.
    TraceDocument& packet(int type, quint64 ns, int sender, int number, int hop, int senderTask = 2)
    {
        return event(type, ns, entity(sender, senderTask), (hop << 16) | number);
    }

    static qint32 entity(int node, int local) { return (node << 8) | local; }

    QByteArray xml() const
    {
        return QString("<nodeTrace>\n<node id=\"%1\" name=\"%2\"/>\n<tasks>\n%3</tasks>\n<hubs>\n%4</hubs>\n"
                       "<services>\n%5</services>\n<trace lowCounterHz=\"1\" highCounterHz=\"1000000000\"/>\n"
                       "<events>\n%6</events>\n</nodeTrace>\n")
            .arg(nodeId)
            .arg(name, tasks, hubs, services, events)
            .toUtf8();
    }

    const int nodeId;

private:
    QString name;
    QString tasks;
    QString hubs;
    QString services;
    QString events;
};

// Reads trace documents into nodes that live as long as the fixture.
class NodeFixture
{
public:
    Node* load(const TraceDocument& document)
    {
        return read(document.xml(), QString("node%1-%2.trace").arg(document.nodeId).arg(nodes.size()));
    }

    // A trace file's bytes.
    Node* load(const QByteArray& content) { return read(content, QString("trace-%1.trace").arg(nodes.size())); }

    Node* loadSynthetic(const SyntheticTrace::Options& options)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!SyntheticTrace::write(buffer, options))
            qFatal("cannot write a synthetic trace");
        return read(buffer.data(), QString("synthetic-%1.trace").arg(nodes.size()));
    }

    TraceFiles files;
    std::vector<std::unique_ptr<Node>> nodes;

private:
    Node* read(const QByteArray& content, const QString& name)
    {
        nodes.push_back(std::make_unique<Node>(files.write(content, name), nullptr, FROM_TRACER, files.tables));
        return nodes.back().get();
    }
};

// The viewer core a chart reads, with the default settings.
class ChartViewerCore
{
public:
    ChartViewerCore()
    {
        QSettings("Morvane", "Vesprin").clear();
        tracer.buildTables();
    }

    PromptRecorder prompt;
    Tracer tracer{prompt};
};

// An event chart over a view of nodes as a node view holds it, with the viewer core it
// reads; every chart starts from the default settings.
class ChartFixture : public ChartViewerCore, public ChartStage
{
public:
    ChartFixture()
        : ChartStage(prompt)
    {
    }

    // A chart of this size over a view of the nodes, the first one current, not laid out
    // yet; each node's list shows all its events and nothing is selected.
    EventChart& chartOf(const QList<Node*>& nodes, bool externalHeader, const QSize& size)
    {
        tracer.setExternalHeader(externalHeader);
        chartOver(tracer, nodes, "/traces/project").resize(size);
        return *chart;
    }
};
