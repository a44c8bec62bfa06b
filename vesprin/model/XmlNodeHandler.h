#pragma once

#include "model/Node.h"
#include "model/TimeCourse.h"
#include "model/XmlTraceScanner.h"

#include <array>
#include <deque>

// Reads the elements of a trace file into its node.
class Node::XmlNodeHandler : public XmlTraceScanner::Handler
{
public:
    XmlNodeHandler(Node& node, const TraceTables& tables);

    bool startElement(std::string_view localName, const XmlTraceScanner::Attributes& attributes) override;
    QString errorString() const override { return errorText; }

    // After the last element: places the events still waiting and orders the tasks by ID
    // and by priority; false, with the error text and errorLine set, as addEvent.
    bool finish();
    // The line of the event whose record could not be made.
    int errorLine() const { return failedLine; }

    // Takes one event. Its record is appended once the events after it tell where its
    // time stands (see TimeCourse); false, with the error text set, when an event
    // placed now cannot be held or its time lies beyond 64-bit nanoseconds.
    bool addEvent(qint32 type, quint32 lowCounter, quint32 highCounter, qint32 param1, qint32 param2);

private:
    bool readNode(const XmlTraceScanner::Attributes& attributes);
    bool readTask(const XmlTraceScanner::Attributes& attributes);
    bool readHub(const XmlTraceScanner::Attributes& attributes);
    bool readService(const XmlTraceScanner::Attributes& attributes);
    bool readTrace(const XmlTraceScanner::Attributes& attributes);
    bool readEvent(const XmlTraceScanner::Attributes& attributes);
    bool stop(const char* message);

    // An event read whose time is not placed yet.
    struct WaitingEvent {
        qint32 type;
        quint32 lowCounter;
        quint32 highCounter;
        qint32 param1;
        qint32 param2;
        int line;
        int decoding;        // index of the ID decoding in effect
        bool startsInstant;  // its counters differ from the event's before it
    };
    // Appends the records of the instants whose times can be placed (all at the end).
    bool placeWaiting(bool atEnd);
    // Appends the record of one event at its placed time.
    bool appendRecord(const WaitingEvent& event, quint64 ts);

    // The system-event table's flag of the type, from a copy of the table's range.
    bool idInParam2(int type) const;
    void countHubRequest(const TraceEvent& decoded, const IdDecoding& decoding);
    Task* taskInEffect(int localId);

    Node& node;
    const TraceTables& tables;
    static constexpr int lowestCachedType = -16;
    static constexpr int highestCachedType = 255;
    std::array<bool, highestCachedType - lowestCachedType + 1> idInParam2ByType{};
    QString errorText;
    int failedLine = 0;
    TimeCourse course;
    std::deque<WaitingEvent> waiting;
    bool tasksSeen = false;
    bool hubsSeen = false;
    bool servicesSeen = false;
    bool traceSeen = false;
    int taskAsRead = 0; // the task in effect after the events read so far, placed or not
    int currentTask = 0;
    int previousTask = 0;
    Task* inEffect = nullptr;         // the task of currentTask
    Task* previousInEffect = nullptr; // the task of previousTask
    int latestPlainEvent = -1; // latest record without sync: the one whose duration runs
    qint64 previousRelTs = 0;
    float previousLogPos = 0.0f;
};
