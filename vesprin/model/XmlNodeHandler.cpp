/*
 * Turns the elements of a trace document into a node's tasks, hubs, services and event records.
 * startElement() sends each tag to its reader, and section tags such as <tasks> must come before
 * their entries. Events are not stored at once: addEvent() queues them and gives each new instant
 * to the time course, placeWaiting() takes them out in reading order once the course can place
 * them, and appendRecord() stores them and keeps the running totals. finish() must follow the last
 * element, to place what still waits and sort the tables.
 */
#include "model/XmlNodeHandler.h"

#include "model/Hub.h"
#include "model/PrefixedNumber.h"
#include "model/Task.h"

#include <QColor>

#include <algorithm>

namespace {

using Attributes = XmlTraceScanner::Attributes;

const char* const tooManyEvents = "Too many events to hold in memory. Parsing stopped.";
const char* const timeOutOfRange =
    "Event time out of the 64-bit nanosecond range in the <event> tag. Parsing stopped.";

// The signed difference a - b of two timestamps; false when it does not fit 64 bits.
bool signedDistance(quint64 a, quint64 b, qint64* distance)
{
    // Subtracts the smaller from the larger, so nothing wraps: 5 and 8 give a backward distance of
    // 3 and the result -3. More than INT64_MAX either way is refused, so -2^63 is too.
    if (a >= b) {
        *distance = static_cast<qint64>(a - b);
        return a - b <= quint64(INT64_MAX);
    }
    const quint64 backward = b - a;
    if (backward > quint64(INT64_MAX))
        return false;
    *distance = -static_cast<qint64>(backward);
    return true;
}

QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), static_cast<int>(value.size()));
}

bool equalsIgnoringCase(std::string_view value, std::string_view upper)
{
    if (value.size() != upper.size())
        return false;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i])
            return false;
    }
    return true;
}

} // namespace

Node::XmlNodeHandler::XmlNodeHandler(Node& node, const TraceTables& tables)
    : node(node)
    , tables(tables)
{
    // Fills the cache for the whole range, both ends included, so that events of these types need
    // just an array lookup.
    for (int type = lowestCachedType; type <= highestCachedType; ++type)
        idInParam2ByType[size_t(type - lowestCachedType)] = tables.idInParam2(type);
}

bool Node::XmlNodeHandler::idInParam2(int type) const
{
    if (type >= lowestCachedType && type <= highestCachedType)
        return idInParam2ByType[size_t(type - lowestCachedType)];
    return tables.idInParam2(type);
}

bool Node::XmlNodeHandler::stop(const char* message)
{
    errorText = QString::fromLatin1(message);
    return false;
}

bool Node::XmlNodeHandler::startElement(std::string_view localName, const Attributes& attributes)
{
    // Elements not named here are accepted and ignored. A section tag sets its flag and returns
    // that true; whether entries really lie inside the section is not checked.
    if (localName == "node")
        return readNode(attributes);
    if (localName == "tasks")
        return tasksSeen = true;
    if (localName == "task")
        return readTask(attributes);
    if (localName == "hubs")
        return hubsSeen = true;
    if (localName == "hub")
        return readHub(attributes);
    if (localName == "services")
        return servicesSeen = true;
    if (localName == "service")
        return readService(attributes);
    if (localName == "trace")
        return readTrace(attributes);
    if (localName == "event")
        return readEvent(attributes);
    return true;
}

bool Node::XmlNodeHandler::readNode(const Attributes& attributes)
{
    const std::string_view id = attributes.value("id");
    if (id.empty())
        return stop("NodeID not present in the <node> tag. Parsing stopped.");
    node.id = PrefixedNumber::intOrZero(id);
    const std::string_view name = attributes.value("name");
    if (!name.empty())
        node.name = text(name);
    const std::string_view wideIds = attributes.value("wideIds");
    // "true" in any case gives 16 bits, other values 8, and entityIdSize overrides both:
    // wideIds="true" with entityIdSize="12" gives 12.
    int width = !wideIds.empty() && equalsIgnoringCase(wideIds, "TRUE") ? 16 : 8;
    const std::string_view entityIdSize = attributes.value("entityIdSize");
    if (!entityIdSize.empty())
        width = PrefixedNumber::intOrZero(entityIdSize, 10);
    // The upper bound also keeps the shift by this width in countHubRequest() defined, which a
    // 32-bit shift of a 32-bit number is not.
    if (width < 1 || width > 31)
        return stop("Attribute 'entityIdSize' must lie between 1 and 31 in the <node> tag. Parsing stopped.");

    // Each <node> tag brings a decoding for the events read after it. With 10 events stored and 2
    // waiting, it holds from event 12 on.
    IdDecoding decoding;
    // The events still waiting for their times were read under the decoding before.
    decoding.firstEvent = node.events.size() + static_cast<int>(waiting.size());
    decoding.nodeId = node.id;
    decoding.setIdWidth(width);
    // No event was read since the last <node> tag, so none refers to its decoding and it can be
    // replaced. Otherwise it must keep its place, because waiting events hold its index.
    if (!node.decodings.isEmpty() && node.decodings.last().firstEvent == decoding.firstEvent)
        node.decodings.last() = decoding;
    else
        node.decodings.append(decoding);
    node.idWidth = decoding.idWidth;
    node.localIdMask = decoding.localIdMask;
    node.nodeIdMask = decoding.nodeIdMask;
    return true;
}

bool Node::XmlNodeHandler::readTask(const Attributes& attributes)
{
    if (!tasksSeen)
        return stop("<tasks> tag not present. Parsing stopped.");
    const std::string_view id = attributes.value("id");
    if (id.empty())
        return stop("Attribute 'id' not present in the <task> tag. Parsing stopped.");
    const std::string_view name = attributes.value("name");
    if (name.empty())
        return stop("Attribute 'name' not present in the <task> tag. Parsing stopped.");
    const int localId = PrefixedNumber::intOrZero(id);
    // The first task with an id stays. A repeated one is passed over before its priority could set
    // hasPriorities.
    if (node.tasks.contains(localId))
        return true;
    qint32 priority = 256;
    // One readable priority is enough to set the flag for the node. The else branch restores 256
    // whatever a failed read left in the variable.
    if (PrefixedNumber::toInt(attributes.value("priority"), 0, &priority))
        node.hasPriorities = true;
    else
        priority = 256;
    node.tasks.add(localId, priority, text(name), &node, Task::roleFromNameRequest, QColor(Qt::black));
    return true;
}

bool Node::XmlNodeHandler::readHub(const Attributes& attributes)
{
    if (!hubsSeen)
        return stop("No <hubs> tag found. Parsing stopped.");
    const std::string_view id = attributes.value("id");
    if (id.empty())
        return stop("Attribute 'id' not present in any <hub> tag. Parsing stopped.");
    const std::string_view name = attributes.value("name");
    if (name.empty())
        return stop("Attribute 'name' not present in the <hub> tag. Parsing stopped.");
    const int localId = PrefixedNumber::intOrZero(id);
    if (!node.hubs.contains(localId))
        node.hubs.add(localId, text(name), &node, node.id, QColor(Qt::black), true);
    return true;
}

bool Node::XmlNodeHandler::readService(const Attributes& attributes)
{
    if (!servicesSeen)
        return stop("The <services> tag not present. Parsing stopped.");
    const std::string_view id = attributes.value("id");
    if (id.empty())
        return stop("Attribute 'id' not present in the <service> tag. Parsing stopped.");
    const std::string_view name = attributes.value("name");
    if (name.empty())
        return stop("Attribute 'name' not present in the <service> tag. Parsing stopped.");
    // Filed under the id that matchService() returns, not the one in the tag; countHubRequest()
    // looks services up by this key.
    const ServiceInfo service = tables.matchService(PrefixedNumber::intOrZero(id), text(name));
    node.services.insert(service.id, service);
    return true;
}

bool Node::XmlNodeHandler::readTrace(const Attributes& attributes)
{
    traceSeen = true;
    const std::string_view lowHz = attributes.value("lowCounterHz");
    if (lowHz.empty())
        return stop("Attribute 'lowCounterHz'  not present in the <trace> tag. Parsing stopped.");
    const std::string_view highHz = attributes.value("highCounterHz");
    if (highHz.empty())
        return stop("Attribute 'highCounterHz' not present in the <trace> tag. Parsing stopped.");
    const quint32 high = static_cast<quint32>(PrefixedNumber::intOrZero(highHz));
    if (high == 0)
        return stop("Attribute 'highCounterHz' is not a frequency above 0 in the <trace> tag. Parsing stopped.");
    node.clock.setFrequencies(static_cast<quint32>(PrefixedNumber::intOrZero(lowHz)), high);
    course.setCounters(node.clock);
    return true;
}

bool Node::XmlNodeHandler::readEvent(const Attributes& attributes)
{
    if (!traceSeen)
        return stop("<trace> tag not present. Parsing stopped.");
    const std::string_view type = attributes.value("type");
    if (type.empty())
        return stop("Attribute 'type' not present in the <event> tag. Parsing stopped.");
    const std::string_view lowCounter = attributes.value("lowCounter");
    if (lowCounter.empty())
        return stop("Attribute 'lowCounter' not present in the <event> tag. Parsing stopped.");
    const std::string_view highCounter = attributes.value("highCounter");
    if (highCounter.empty())
        return stop("Attribute 'highCounter' not present in the <event> tag. Parsing stopped.");
    const std::string_view param1 = attributes.value("param1");
    if (param1.empty())
        return stop("Attribute 'paramt1' not present in the <event> tag. Parsing stopped.");
    const std::string_view param2 = attributes.value("param2");
    if (param2.empty())
        return stop("Attribute 'param2' not present in the <event> tag. Parsing stopped.");
    // addEvent() decodes with the last decoding and stores its index, so there must be one.
    if (node.decodings.isEmpty())
        return stop("<node> tag not present before the first <event> tag. Parsing stopped.");

    const qint32 typeCode = PrefixedNumber::intOrZero(type);
    const quint32 low = static_cast<quint32>(PrefixedNumber::intOrZero(lowCounter));
    const quint32 high = PrefixedNumber::uintOrZero(highCounter);
    const qint32 first = PrefixedNumber::intOrZero(param1);
    const qint32 second = PrefixedNumber::intOrZero(param2);
    // When the task last read is not 0, such an event gets a task switch with parameters 1 and 0
    // in front of it, at the same counters, so one tag can make two records. addEvent() must stay
    // last in the condition, to run only when the switch is needed.
    const bool switchesToKernel = typeCode == L1_KERNEL_SERVICING_REQUEST || isPacketEvent(typeCode);
    if (taskAsRead != 0 && switchesToKernel && !addEvent(L1_TASK_SWITCH, low, high, 1, 0))
        return false;
    // Tested after the switch was added: a packet event with a param2 of 0 is dropped, but its
    // task switch stays.
    if (isPacketEvent(typeCode) && second == 0)
        return true;
    return addEvent(typeCode, low, high, first, second);
}

bool Node::XmlNodeHandler::addEvent(qint32 type, quint32 lowCounter, quint32 highCounter,
                                    qint32 param1, qint32 param2)
{
    // Queued neighbours with equal counters share one instant, and only the first is given to the
    // course. placeWaiting() relies on the course holding one entry for each marked event in the
    // queue.
    const bool startsInstant =
        waiting.empty() || waiting.back().lowCounter != lowCounter || waiting.back().highCounter != highCounter;
    // The decoding goes in by index because another <node> tag may follow before this event is
    // placed.
    waiting.push_back({type, lowCounter, highCounter, param1, param2, tagLine(), node.decodings.size() - 1, startsInstant});
    if (startsInstant) {
        const quint64 counted = node.clock.nanoseconds(lowCounter, highCounter);
        course.add({counted, lowCounter, highCounter});
    }
    // taskAsRead follows the events as they are read, while currentTask changes only when a switch
    // is placed. readEvent() needs the former, or it would judge by an outdated task while events
    // wait.
    if (type == L1_TASK_SWITCH) {
        TraceEvent decoded;
        node.decodings.last().decode(type, param1, param2, idInParam2(type), &decoded);
        taskAsRead = decoded.argument2;
    }
    // The events placed now were read before this one: a refusal stands at their line.
    if (placeWaiting(false))
        return true;
    stopAtLine(failedLine);
    return false;
}

bool Node::XmlNodeHandler::placeWaiting(bool atEnd)
{
    if (atEnd)
        course.finish();
    while (course.canPlace()) {
        const TimeCourse::Placed placed = course.place();
        node.clock.wraps = course.countedSeconds();
        // Noted before anything can be refused, so that addEvent() can report the line where the
        // refused instant begins.
        failedLine = waiting.front().line;
        if (!placed.inRange)
            return stop(timeOutOfRange);
        if (placed.placement != TimeCourse::AsCounted && node.timeJumpLine == 0) {
            node.timeJumpLine = waiting.front().line;
            node.timeJumpReadAsGap = placed.placement == TimeCourse::AfterUntoldGap;
        }
        // Stores the front event and those behind it up to the next mark. The test comes last
        // because the front event carries a mark itself.
        do {
            if (placed.placement == TimeCourse::SetAside)
                node.setAsideRecords.push_back(node.events.size());
            if (!appendRecord(waiting.front(), placed.ts))
                return false;
            waiting.pop_front();
        } while (!waiting.empty() && !waiting.front().startsInstant);
    }
    return true;
}

bool Node::XmlNodeHandler::appendRecord(const WaitingEvent& event, quint64 ts)
{
    const int n = node.events.size();
    // The decoding in force when the event was read, which need not be the last one any more.
    const IdDecoding& decoding = node.decodings[event.decoding];
    const qint32 type = event.type;
    TraceEvent decoded;
    decoding.decode(type, event.param1, event.param2, idInParam2(type), &decoded);

    // The place on the time axes after the latest record without sync. A placed time
    // never lies below the one before it, but can lie past 2^63 ns from the first
    // record: relTs must fit 64 signed bits, and once it does, so do the deltas, the
    // intervals and the run times.
    qint64 relTs = 0;
    float logPos = 0.0f;
    if (latestPlainEvent >= 0) {
        StoredEvent& latest = node.events.at(latestPlainEvent);
        if (!signedDistance(ts, node.events.at(0).ts, &relTs) || ts < latest.ts)
            return stop(timeOutOfRange);
        // Grows with each record until the next one without sync. If the latest such record is 4,
        // with sync ones at 5 and 6 and a plain one at 7, its span becomes 1, 2 and then 3, and
        // stays there.
        latest.durationSpan = static_cast<quint32>(n - latestPlainEvent);
        // Sync records get a position too, but it is not built upon: the next record again
        // measures from the latest plain one.
        logPos = lnOfDuration(ts - latest.ts) + latest.logPos;
    }

    if (type == L1_TASK_SWITCH)
        currentTask = decoded.argument2;
    else
        countHubRequest(decoded, decoding);
    // The task is looked up just when it changes; in between the pointer in inEffect is reused.
    const bool comesIntoEffect = n == 0 || currentTask != previousTask;
    if (comesIntoEffect)
        inEffect = taskInEffect(currentTask);
    if (comesIntoEffect && inEffect->runTime == 0)
        inEffect->firstRun = ts;

    if (n > 0) {
        // The interval goes to the task in effect at the previous record: with task 3 at relative
        // time 100 and a switch to task 5 at 250, task 3 gets 150 ns. relTs stays 0 up to and
        // including the first record without sync, so nothing is credited until a later one.
        const qint64 relDelta = relTs - previousRelTs;
        const float logDelta = logPos - previousLogPos;
        previousInEffect->runTime += relDelta;
        previousInEffect->logLength += static_cast<qint64>(logDelta);
        node.totalTime += relDelta;
        node.totalLogLengthAccumulator += logDelta;
    }

    if (n > 0)
        node.eventRanges.noteDelta(ts - node.events.at(n - 1).ts);
    node.eventRanges.note(decoded, ts);
    StoredEvent record;
    record.ts = ts;
    // Read after the interval was credited above, so it is the task's run time up to this record.
    record.taskRunTime = inEffect->runTime;
    record.logPos = logPos;
    record.durationSpan = 0;
    record.type = type;
    record.param1 = event.param1;
    record.param2 = event.param2;
    record.taskId = type == USER_MARKER ? decoded.taskId : currentTask;
    if (!node.events.append(record))
        return stop(tooManyEvents);

    if (isIndexedPacketEvent(type)) {
        // firstPlainEvent is set further down, so the first plain event, like the records before
        // it, is noted without a time.
        node.packetIndex.note(PacketIndex::packetKey(decoding.nodeIdOf(event.param1), event.param2), type,
                              node.firstPlainEvent >= 0 ? std::optional<qint64>(relTs) : std::nullopt);
        // Uses the low 16 bits, so a param2 of 0x00030007 counts as 7. A bound of 0 means none
        // noted yet.
        const quint32 packet = quint32(event.param2) & 0xFFFF;
        if (node.lowestPacket == 0 || node.lowestPacket > packet)
            node.lowestPacket = packet;
        if (node.highestPacket == 0 || node.highestPacket < packet)
            node.highestPacket = packet;
    }
    if (decoded.sync == 0) {
        latestPlainEvent = n;
        if (node.firstPlainEvent < 0)
            node.firstPlainEvent = n;
    }
    previousTask = currentTask;
    previousInEffect = inEffect;
    previousRelTs = relTs;
    previousLogPos = logPos;
    return true;
}

// Counts a service request that concerns a hub on the hub it names.
void Node::XmlNodeHandler::countHubRequest(const TraceEvent& decoded, const IdDecoding& decoding)
{
    if (decoded.type != L1_SERVICE_REQUEST && decoded.type != L1_KERNEL_SERVICING_REQUEST)
        return;
    // A service that the trace did not declare counts as OTHER_SERVICE and so changes no hub.
    const auto service = node.services.constFind(decoded.argument1);
    const int kind = service == node.services.constEnd() ? int(OTHER_SERVICE) : service->kind;
    if (kind != HUB_PUT && kind != HUB_GET && kind != HUB_IOCTL)
        return;

    Hub* hub = nullptr;
    if (decoded.nodeId == decoding.nodeId) {
        hub = node.hubs.value(decoded.argument2);
        if (!hub)
            hub = node.hubs.add(decoded.argument2, QString(), &node, decoding.nodeId, QColor(Qt::black), true);
    } else {
        // Joins both ids into one key: with 8-bit ids, node 2 and hub 5 give 0x205. Equal hub ids
        // on different nodes thus stay apart.
        const quint32 key = (quint32(decoded.nodeId) << decoding.idWidth) | quint32(decoded.argument2);
        QSharedPointer<Hub>& remote = node.remoteHubs[key];
        if (!remote)
            remote = QSharedPointer<Hub>::create(decoded.argument2, QString(), &node, decoded.nodeId,
                                                 QColor(Qt::black), false);
        hub = remote.data();
    }
    const bool put = kind == HUB_PUT;
    if (decoded.type == L1_SERVICE_REQUEST)
        ++(put ? hub->putRequests : hub->getRequests);
    else
        ++(put ? hub->kernelPutRequests : hub->kernelGetRequests);
}

// The task with this local ID, made up as "[unknown]" when the trace did not declare it.
Task* Node::XmlNodeHandler::taskInEffect(int localId)
{
    if (Task* task = node.tasks.value(localId))
        return task;
    // Gets priority 0, unlike a declared task without a priority, which gets 256.
    return node.tasks.add(localId, 0, QStringLiteral("[unknown]"), &node, Task::roleFromNameRequest,
                          QColor(Qt::black));
}

bool Node::XmlNodeHandler::finish()
{
    // Must come first, because placing the last events can still add tasks and hubs to the tables
    // sorted below.
    if (!placeWaiting(true))
        return false;
    node.tasks.sortById();
    node.hubs.sortById();
    // Ascending priority, the later task first among equal ones.
    std::vector<Task*>& ordered = node.tasksByPriority;
    ordered.reserve(size_t(node.tasks.size()));
    node.tasks.forEachMade([&ordered](Task& task) { ordered.push_back(&task); });
    // A stable sort keeps equal priorities in the order it finds them, hence the reversal first:
    // A(5), B(3), C(5) become C, B, A and then B, C, A.
    std::reverse(ordered.begin(), ordered.end());
    std::stable_sort(node.tasksByPriority.begin(), node.tasksByPriority.end(),
                     [](const Task* a, const Task* b) { return a->priority < b->priority; });
    return true;
}
