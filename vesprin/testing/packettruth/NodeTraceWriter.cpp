/*
 * Writes one node's events as an XML trace and predicts which record the viewer's reader will make
 * of each. The numbering is a dry run of the reader's rules over the same event list, so it must
 * change whenever those rules do. The text is gathered in a string and written in pieces, and the
 * file appears under its name only when all of it was written.
 */
#include "packettruth/NodeTraceWriter.h"

#include "packettruth/PacketTruth.h"

#include <QSaveFile>

#include <charconv>
#include <string>

namespace {

// The longest 64-bit number, sign included, has 20 characters, so the buffer cannot run out.
// to_chars adds no terminator; the end pointer marks the length.
void appendNumber(std::string& text, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// The event holds the node's clock in ns, which becomes ticks and then the pair of counters.
void appendEvent(std::string& text, const SystemNode& node, const PlannedEvent& event)
{
    const Counters counters = node.counters.countersAt(node.ticksAt(event.ns));
    text += "<event type=\"";
    appendNumber(text, event.type);
    // The low counter is read as a signed number: its bit pattern is written.
    text += "\" lowCounter=\"";
    // A low counter of 4294967295 is written as -1, while values up to 2147483647 stay as they
    // are.
    appendNumber(text, static_cast<qint32>(counters.low));
    text += "\" highCounter=\"";
    appendNumber(text, counters.high);
    text += "\" param1=\"";
    appendNumber(text, event.param1);
    text += "\" param2=\"";
    appendNumber(text, event.param2);
    text += "\"/>\n";
}

std::string header(const SystemNode& node, const std::vector<int>& sendingTasks)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nodeTrace>\n<node id=\"";
    appendNumber(text, node.id);
    text += "\" name=\"node";
    appendNumber(text, node.id);
    text += node.idWidth == 16 ? "\" wideIds=\"true\"/>\n" : "\"/>\n";
    text += "<tasks>\n<task id=\"0\" name=\"Kernel\" priority=\"0\"/>\n<task id=\"1\" name=\"Sender\" priority=\"10\"/>\n"
            "<task id=\"2\" name=\"Receiver\" priority=\"11\"/>\n<task id=\"3\" name=\"Idle\" priority=\"255\"/>\n";
    // Further senders rank after the receiver, one priority each.
    int priority = 12;
    for (int task : sendingTasks) {
        // Tasks 0 to 3 stand in the fixed list above and must not be listed twice. Sending tasks
        // 1, 7 and 40 add just 7 with priority 12 and 40 with priority 13.
        if (task <= 3)
            continue;
        text += "<task id=\"";
        appendNumber(text, task);
        text += "\" name=\"Sender";
        appendNumber(text, task);
        text += "\" priority=\"";
        appendNumber(text, priority++);
        text += "\"/>\n";
    }
    text += "</tasks>\n<hubs>\n</hubs>\n<trace lowCounterHz=\"";
    appendNumber(text, node.counters.lowCounterHz());
    text += "\" highCounterHz=\"";
    appendNumber(text, node.counters.highCounterHz());
    text += "\"/>\n";
    return text;
}

} // namespace

bool NodeTraceWriter::write(const QString& path, const SystemNode& node, const std::vector<int>& sendingTasks,
                            const std::vector<PlannedEvent>& events, QString* error)
{
    numberRecords(node, events);
    // QSaveFile writes to a temporary file and renames it on commit, so a failed run leaves an
    // existing trace untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QString("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    std::string text = header(node, sendingTasks);
    for (const PlannedEvent& event : events) {
        appendEvent(text, node, event);
        // Writes out whenever more than 1 MiB has gathered, which bounds the memory a long trace
        // takes.
        if (text.size() > (1u << 20)) {
            file.write(text.data(), static_cast<qint64>(text.size()));
            text.clear();
        }
    }
    text += "</nodeTrace>\n";
    file.write(text.data(), static_cast<qint64>(text.size()));
    // The results of the single writes are not looked at, because commit fails if one of them did.
    if (!file.commit()) {
        *error = QString("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// A switch to task 5 followed by a packet event makes three records: 0 the switch, 1 the added
// switch to task 0, 2 the packet event. recordOf is then {0, 2} and recordCount is 3.
void NodeTraceWriter::numberRecords(const SystemNode& node, const std::vector<PlannedEvent>& events)
{
    // A width of 8 gives 0xFF and one of 16 gives 0xFFFF. The shift needs a width below 32.
    const qint32 localMask = static_cast<qint32>((1u << node.idWidth) - 1u);
    const int kernelRequest = 2;
    recordOf.assign(events.size(), -1);
    recordNs.clear();
    firstPlainRecord = -1;
    qint32 task = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const PlannedEvent& event = events[i];
        const bool packetEvent = PacketTruth::isPacketType(event.type);
        // Comes before the test for dropped events: a packet event that makes no record of its own
        // still causes the added switch.
        if (task != 0 && (packetEvent || event.type == kernelRequest)) {
            recordNs.push_back(event.ns); // the reader's switch to task 0
            task = 0;
        }
        if (packetEvent && event.param2 == 0)
            continue;
        if (!packetEvent && firstPlainRecord < 0)
            firstPlainRecord = static_cast<qint32>(recordNs.size());
        recordOf[i] = static_cast<qint32>(recordNs.size());
        recordNs.push_back(event.ns);
        // Only the low bits name the task: with 8-bit ids a parameter of 0x0105 means task 5.
        if (event.type == 0)
            task = event.param2 & localMask;
    }
    recordCount = static_cast<qint32>(recordNs.size());
}
