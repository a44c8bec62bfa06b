/*
 * Generates node traces as XML text: a header with the declarations, then events drawn from a
 * seeded random stream until the wanted count is reached. One writer makes one node's file; each
 * step picks an activity and hands its events to event(), which moves the clock on and counts
 * them. Packets follow a running number instead of the random stream, so that separately written
 * files tell of the same packets. A second, simpler generator writes a crowd of task switches
 * without any randomness.
 */
#include "tracegen/SyntheticTrace.h"

#include "tracegen/TraceBuffer.h"
#include "tracegen/TraceRandom.h"
#include "tracegen/TraceText.h"

#include <QIODevice>

#include <string>

namespace {

constexpr int idWidth = 8;
constexpr int putService = 1;
constexpr int getService = 2;
constexpr int startService = 3;

class Writer
{
public:
    // The node number goes into the seed, so the nodes of one project start from different seeds
    // though they share options.seed. The arithmetic is unsigned and wraps on overflow.
    Writer(QIODevice& device, const SyntheticTrace::Options& options)
        : out(device)
        , options(options)
        , random(options.seed * 2654435761u + quint32(options.nodeId) * 40503u + 1u)
    {
    }

    // Counts events, not steps: a step may write none (a packet that passes this node by), one, or
    // a pair. A pair is not cut short, so the count can end one above eventCount. A failing device
    // ends the loop early.
    bool run()
    {
        header();
        while (written < options.eventCount && out.good())
            step();
        out.append("  </events>\n</nodeTrace>\n");
        return out.finish();
    }

private:
    quint32 next() { return random.next(); }

    int entity(int node, int local) const { return TraceText::entity(node, local, idWidth); }
    // The floor of 2 keeps the modulus in step() above zero, as the draw there runs from 1 to
    // taskCount() - 1. Task 0 is declared but never switched to; with 6 tasks the draw gives 1 to
    // 5.
    int taskCount() const { return qMax(2, options.taskCount); }

    void header()
    {
        const int id = options.nodeId;
        out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nodeTrace>\n");
        out.append("  <node id=\"%d\" name=\"node%d\" entityIdSize=\"%d\"/>\n", id, id, idWidth);
        static const char* const taskNames[] = {"Kernel Task", "Idle Task", "Tx Task", "Rx Task", "Controller", "Logger"};
        constexpr int named = int(sizeof taskNames / sizeof *taskNames);
        out.append("  <tasks>\n");
        for (int task = 0; task < taskCount(); ++task) {
            if (task < named)
                out.append("    <task id=\"%d\" name=\"%s\" priority=\"%d\"/>\n", task, taskNames[task], task * 10);
            else
                out.append("    <task id=\"%d\" name=\"Worker %d\" priority=\"%d\"/>\n", task, task, task * 10);
        }
        out.append("  </tasks>\n  <hubs>\n");
        out.append("    <hub id=\"1\" name=\"Commands\"/>\n    <hub id=\"2\" name=\"Samples\"/>\n");
        out.append("  </hubs>\n  <services>\n");
        out.append("    <service id=\"%d\" name=\"L1_PUT_TO_HUB\"/>\n", putService);
        out.append("    <service id=\"%d\" name=\"L1_GET_FROM_HUB\"/>\n", getService);
        out.append("    <service id=\"%d\" name=\"L1_START_TASK\"/>\n", startService);
        out.append("  </services>\n");
        out.append("  <trace lowCounterHz=\"1000000000\" highCounterHz=\"1\"/>\n  <events>\n");
    }

    void step()
    {
        switch (next() % 10) {
        case 0:
        case 1:
        case 2:
            task = 1 + int(next() % quint32(taskCount() - 1));
            event(0, 1, entity(options.nodeId, task));
            break;
        case 3:
        case 4: {
            const bool put = next() % 2;
            // The hub may belong to any node of the project, this one included. nodeCount must be
            // at least 1.
            const int hubNode = 1 + int(next() % quint32(options.nodeCount));
            const int hub = entity(hubNode, 1 + int(next() % 2));
            event(1, put ? putService : getService, hub);
            event(-1, put ? putService : getService, hub);
            break;
        }
        case 5:
            event(2, startService, entity(options.nodeId, task));
            event(-2, startService, entity(options.nodeId, task));
            break;
        case 6:
        case 7:
            packet();
            break;
        case 8:
            event(3, entity(options.nodeId, task), int(next() % 0xFFFF) + 1);
            break;
        default:
            event(16, int(((next() % 256) << 16) | (next() % 0xFFFF)), int(next()));
            break;
        }
    }

    // The next packet of the project: node p % n sends it, the next node routes it and
    // the one after receives it.
    void packet()
    {
        const int nodes = options.nodeCount;
        // Counted even when the packet passes this node by, so that the same number means the same
        // packet in each node's file. With 3 nodes, packet 1 has sender 2: node 2 is at hop 0,
        // node 3 at hop 1 and node 1 at hop 2, since (1 - 2) % 3 is -1 and adding 3 brings it back
        // into range.
        ++packetNumber;
        const int sender = 1 + int(packetNumber % quint32(nodes));
        const int hop = ((options.nodeId - sender) % nodes + nodes) % nodes;
        if (hop > 2 || (nodes == 2 && hop > 1) || nodes < 2)
            return;
        const int last = nodes == 2 ? 1 : 2;
        const int type = hop == 0 ? 4 : hop == last ? 6 : 5;
        // Runs from 1 to 65535 and then starts over, so it fits into the 16 bits below the hop:
        // number 2 at hop 1 gives 65538.
        const int number = int(packetNumber % 0xFFFF) + 1;
        const int first = entity(sender, 2);
        event(type, first, (hop << 16) | number);
        event(-type, first, (hop << 16) | number);
    }

    void event(int type, int param1, int param2)
    {
        nanoseconds += 100 + next() % 5000;
        // With randomEvery 10, the 10th, 20th and so on are random, as written still counts only
        // the events before this one. The clock moves on regardless, so the next ordinary reading
        // is back on course.
        const bool randomRead =
            options.randomCounters || (options.randomEvery > 0 && (written + 1) % options.randomEvery == 0);
        const quint64 read = randomRead ? quint64(next()) : nanoseconds;
        out.event(type, read, param1, param2);
        ++written;
    }

    TraceBuffer out;
    const SyntheticTrace::Options options;
    TraceRandom random;
    qint64 written = 0;
    quint64 nanoseconds = 0;
    quint32 packetNumber = 0;
    int task = 1;
};

} // namespace

bool SyntheticTrace::write(QIODevice& device, const Options& options)
{
    return Writer(device, options).run();
}

bool SyntheticTrace::writeTaskCrowd(QIODevice& device, int declared, int undeclared)
{
    constexpr int crowdIdWidth = 24;
    TraceBuffer out(device);
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nodeTrace>\n"
               "  <node id=\"1\" name=\"crowd\" entityIdSize=\"24\"/>\n  <tasks>\n");
    for (int task = 0; task < declared; ++task)
        out.append("    <task id=\"%d\" name=\"Task %d\" priority=\"%d\"/>\n", task, task, task % 256);
    out.append("  </tasks>\n  <trace lowCounterHz=\"1000000000\" highCounterHz=\"1\"/>\n  <events>\n");
    for (int i = 0; i < undeclared; ++i) {
        // Node 1 sits above the 24 bits of the local ID: with 100 declared tasks the first
        // undeclared one is 16777216 + 100 = 16777316. declared + i must stay below 2^24, or it
        // would change the node part.
        const int task = (1 << crowdIdWidth) | (declared + i);
        out.append("    <event type=\"0\" lowCounter=\"%d\" highCounter=\"0\" param1=\"1\" param2=\"%d\"/>\n", i + 1,
                   task);
    }
    out.append("  </events>\n</nodeTrace>\n");
    return out.finish();
}

QStringList SyntheticTrace::writeProject(const QString& folder, int nodeCount, qint64 eventsPerNode, quint32 seed)
{
    return TraceText::writeNodeFiles(folder, nodeCount, [&](QIODevice& file, int node) {
        Options options;
        options.nodeId = node;
        options.nodeCount = nodeCount;
        options.eventCount = eventsPerNode;
        options.seed = seed;
        return write(file, options);
    });
}
