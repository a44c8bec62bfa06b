#pragma once

#include "model/Node.h"
#include "model/XmlTraceScanner.h"

#include <array>

// Reads the elements of a trace file into its node.
class Node::XmlNodeHandler : public XmlTraceScanner::Handler
{
public:
    XmlNodeHandler(Node& node, const TraceTables& tables);

    bool startElement(std::string_view localName, const XmlTraceScanner::Attributes& attributes) override;
    QString errorString() const override { return errorText; }

    // After the last element: orders the tasks by ID and by priority.
    void finish();

    // Appends one event record; false, with the error text set, when the node can hold
    // no more events or the event's time lies beyond 64-bit nanoseconds.
    bool addEvent(qint32 type, quint32 lowCounter, quint32 highCounter, qint32 param1, qint32 param2);

private:
    bool readNode(const XmlTraceScanner::Attributes& attributes);
    bool readTask(const XmlTraceScanner::Attributes& attributes);
    bool readHub(const XmlTraceScanner::Attributes& attributes);
    bool readService(const XmlTraceScanner::Attributes& attributes);
    bool readTrace(const XmlTraceScanner::Attributes& attributes);
    bool readEvent(const XmlTraceScanner::Attributes& attributes);
    bool stop(const char* message);

    // The system-event table's flag of the type, from a copy of the table's range.
    bool idInParam2(int type) const;
    void countHubRequest(const TraceEvent& decoded);
    Task* taskInEffect(int localId);

    Node& node;
    const TraceTables& tables;
    static constexpr int lowestCachedType = -16;
    static constexpr int highestCachedType = 255;
    std::array<bool, highestCachedType - lowestCachedType + 1> idInParam2ByType{};
    QString errorText;
    bool tasksSeen = false;
    bool hubsSeen = false;
    bool servicesSeen = false;
    bool traceSeen = false;
    int currentTask = 0;
    int previousTask = 0;
    Task* inEffect = nullptr;         // the task of currentTask
    Task* previousInEffect = nullptr; // the task of previousTask
    int latestPlainEvent = -1; // latest record without sync: the one whose duration runs
    qint64 previousRelTs = 0;
    float previousLogPos = 0.0f;
};
