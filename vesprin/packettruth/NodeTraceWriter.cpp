/*
 * Turns one node's planned events into an XML trace and works out which record each event becomes
 * when the trace is read back. A write first numbers the records, then gathers header and events
 * in one string that goes to the file in blocks. The numbers stay in the writer's members and are
 * replaced by the next write.
 */
#include "packettruth/NodeTraceWriter.h"

#include "packettruth/PacketTruth.h"

#include <QSaveFile>

#include <charconv>
#include <string>

namespace {

void appendNumber(std::string& text, qint64 value)
{
    // A signed 64-bit number takes at most 20 characters; to_chars adds no NUL, so the end pointer
    // bounds the append.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

void appendEvent(std::string& text, const SystemNode& node, const PlannedEvent& event)
{
    const quint64 seconds = event.ns / 1000000000u;
    // The product is formed before the division to keep the fraction: 1.5 s at 32768 Hz gives high
    // 1 and low 16384. At 1 GHz it stays below 10^18, within 64 bits.
    const quint64 low = event.ns % 1000000000u * node.lowCounterHz / 1000000000u;
    text += "<event type=\"";
    appendNumber(text, event.type);
    text += "\" lowCounter=\"";
    appendNumber(text, static_cast<qint64>(low));
    text += "\" highCounter=\"";
    appendNumber(text, static_cast<qint64>(seconds));
    text += "\" param1=\"";
    appendNumber(text, event.param1);
    text += "\" param2=\"";
    appendNumber(text, event.param2);
    text += "\"/>\n";
}

std::string header(const SystemNode& node)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nodeTrace>\n<node id=\"";
    appendNumber(text, node.id);
    text += "\" name=\"node";
    appendNumber(text, node.id);
    text += node.idWidth == 16 ? "\" wideIds=\"true\"/>\n" : "\"/>\n";
    text += "<tasks>\n<task id=\"0\" name=\"Kernel\" priority=\"0\"/>\n<task id=\"1\" name=\"Sender\" priority=\"10\"/>\n"
            "<task id=\"2\" name=\"Receiver\" priority=\"11\"/>\n<task id=\"3\" name=\"Idle\" priority=\"255\"/>\n"
            "</tasks>\n<hubs>\n</hubs>\n<trace lowCounterHz=\"";
    appendNumber(text, node.lowCounterHz);
    text += "\" highCounterHz=\"1\"/>\n";
    return text;
}

} // namespace

bool NodeTraceWriter::write(const QString& path, const SystemNode& node, const std::vector<PlannedEvent>& events,
                            QString* error)
{
    numberRecords(node, events);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QString("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    std::string text = header(node);
    for (const PlannedEvent& event : events) {
        appendEvent(text, node, event);
        if (text.size() > (1u << 20)) {
            file.write(text.data(), static_cast<qint64>(text.size()));
            text.clear();
        }
    }
    text += "</nodeTrace>\n";
    file.write(text.data(), static_cast<qint64>(text.size()));
    // QSaveFile remembers a failed write and refuses the commit, so the writes above go unchecked;
    // the target path changes only here.
    if (!file.commit()) {
        *error = QString("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// An event without a record keeps -1. After an event of type 0 to task 1 takes record 0, a packet
// event with nonzero param2 takes 2, since the switch back takes 1.
void NodeTraceWriter::numberRecords(const SystemNode& node, const std::vector<PlannedEvent>& events)
{
    const qint32 localMask = static_cast<qint32>((1u << node.idWidth) - 1u);
    const int kernelRequest = 2;
    recordOf.assign(events.size(), -1);
    qint32 record = 0;
    qint32 task = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const PlannedEvent& event = events[i];
        const bool packetEvent = PacketTruth::isPacketType(event.type);
        if (task != 0 && (packetEvent || event.type == kernelRequest)) {
            ++record; // the reader's switch to task 0
            task = 0;
        }
        // Comes after the switch is counted: such an event gets no record itself but can still
        // move the later numbers.
        if (packetEvent && event.param2 == 0)
            continue;
        recordOf[i] = record++;
        if (event.type == 0)
            task = event.param2 & localMask;
    }
    recordCount = record;
}
