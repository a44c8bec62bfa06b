/*
 * Writes a trace of one node and, along with it, the list of task runs the trace holds. The writer
 * walks through the stretches of the options, one event per step; a stretch sets the gaps between
 * events and how long a run lasts before the next switch. switchTask() closes the open run, opens
 * the next and writes the switch, so the list and the file stay in step. random() draws such
 * options from a seed, for write() to turn into a file.
 */
#include "tracegen/TaskRunTrace.h"

#include "tracegen/TraceBuffer.h"
#include "tracegen/TraceRandom.h"

#include <cmath>

namespace {
namespace knownRuns {

constexpr int nodeId = 1;
constexpr int idWidth = 8;
constexpr int service = 3;

class Writer
{
public:
    Writer(QIODevice& device, const TaskRunTrace::Options& options, std::vector<TaskRunTrace::Run>& runs)
        : text(device)
        , options(options)
        , runs(runs)
        , random(options.seed * 2246822519u + 7u)
    {
    }

    bool run()
    {
        runs.clear();
        header();
        for (const TaskRunTrace::Stretch& stretch : options.stretches) {
            for (qint64 i = 0; i < stretch.events; ++i)
                step(stretch);
        }
        // The last switch comes a gap later, so that the last run has a length.
        if (written > 0)
            now += options.stretches.back().shortestGap;
        // This extra switch closes the last run, so the file holds one event more than the
        // stretches ask for. Without any stretch events it is the only event, and the list ends up
        // empty.
        switchTask();
        runs.pop_back(); // the last switch has no length
        append("  </events>\n</nodeTrace>\n");
        return text.finish();
    }

private:
    int taskCount() const { return qMax(2, options.taskCount); }

    void header()
    {
        append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nodeTrace>\n");
        append("  <node id=\"%d\" name=\"runs\" entityIdSize=\"%d\"/>\n  <tasks>\n", nodeId, idWidth);
        for (int task = 1; task <= taskCount(); ++task)
            append("    <task id=\"%d\" name=\"Task %d\"/>\n", task, task);
        append("  </tasks>\n  <services>\n    <service id=\"%d\" name=\"L1_START_TASK\"/>\n  </services>\n", service);
        append("  <trace lowCounterHz=\"1000000000\" highCounterHz=\"1\"/>\n  <events>\n");
    }

    // The first event switches; later ones keep the task until its run is over.
    void step(const TaskRunTrace::Stretch& stretch)
    {
        // At least 1 ns, so that each step moves the clock on; a longestGap below shortestGap
        // counts as equal to it.
        if (written > 0)
            now += qMax<qint64>(1, random.between(stretch.shortestGap, qMax(stretch.shortestGap, stretch.longestGap)));
        // A run ends at the first event that reaches runLength, so it may last up to a gap longer:
        // with 250 ns and gaps of 100 ns, the switch comes at 300 ns. A runLength of 0 switches at
        // each event. A run still open when a stretch begins is measured by the new stretch's
        // length.
        if (written == 0 || now - runs.back().start >= stretch.runLength) {
            switchTask();
            return;
        }
        switch (random.next() % 8) {
        case 0:
            event(3, TraceText::entity(nodeId, task, idWidth), int(random.next() % 0xFFFF) + 1);
            break;
        case 1:
            event(16, int(((random.next() % 256) << 16) | (random.next() % 0xFFFF)), int(random.next() % 1000));
            break;
        case 2:
            event(-1, service, 0);
            break;
        default:
            event(1, service, 0);
            break;
        }
    }

    void switchTask()
    {
        const int before = task;
        // Draws among one task fewer and steps over the current one, so neighbouring runs differ
        // in task: with 3 tasks and task 2 running, a draw of 1 stays 1 and a draw of 2 becomes 3.
        // The first switch has no task to step over.
        task = 1 + int(random.next() % quint32(taskCount() - 1));
        if (task >= before && written > 0)
            ++task;
        if (!runs.empty()) {
            runs.back().end = now;
            runs.back().endEvent = int(written);
        }
        // Must come before event(), which raises written: until then written is the index of the
        // switch itself, where the old run ends and the new one starts.
        runs.push_back({task, now, now, int(written), int(written)});
        event(0, 1, TraceText::entity(nodeId, task, idWidth));
    }

    void event(int type, int param1, int param2)
    {
        // The counters read 1000 ns more than the times in the runs, which count from the first
        // event.
        text.event(type, quint64(start + now), param1, param2);
        ++written;
    }

    template <typename... Args>
    void append(const char* format, Args... args)
    {
        text.append(format, args...);
    }

    TraceBuffer text;
    const TaskRunTrace::Options& options;
    std::vector<TaskRunTrace::Run>& runs;
    TraceRandom random;
    const qint64 start = 1000;
    qint64 now = 0; // ns after the first event
    qint64 written = 0;
    int task = 1;
};

// Uniform in the logarithm, from low to high.
qint64 logUniform(TraceRandom& random, qint64 low, qint64 high)
{
    // Lies from 0 to 1, both included, so low and high can both be drawn; a fraction of one half
    // between 100 and 10000 gives 1000. low must be above zero.
    const double fraction = double(random.next()) / 4294967295.0;
    return qint64(std::llround(double(low) * std::pow(double(high) / double(low), fraction)));
}

} // namespace knownRuns
} // namespace

bool TaskRunTrace::write(QIODevice& device, const Options& options, std::vector<Run>& runs)
{
    return knownRuns::Writer(device, options, runs).run();
}

// A stretch is a burst (2 to 100 ns between events), busy (100 ns to 100 us) or idle
// (100 us to 1 s); its runs last from one event to about a thousand.
TaskRunTrace::Options TaskRunTrace::random(quint32 seed, qint64 events)
{
    TraceRandom random(seed * 3266489917u + 11u);
    Options options;
    options.seed = seed;
    options.taskCount = int(knownRuns::logUniform(random, 2, 40));
    const int stretches = 1 + int(random.next() % 8);
    qint64 left = events;
    for (int i = 0; i < stretches && left > 0; ++i) {
        Stretch stretch;
        // The last stretch takes whatever is left, so the stretches add up to the events asked
        // for; if they are used up sooner, there are fewer stretches. The inner qMax keeps the
        // range from turning round below 10 events.
        stretch.events = i + 1 == stretches ? left : qMin(left, knownRuns::logUniform(random, 10, qMax<qint64>(10, events)));
        left -= stretch.events;
        static const qint64 gapRanges[][2] = {{2, 100}, {100, 100000}, {100000, 1000000000}};
        const qint64* range = gapRanges[random.next() % 3];
        stretch.shortestGap = knownRuns::logUniform(random, range[0], range[1]);
        stretch.longestGap = knownRuns::logUniform(random, stretch.shortestGap, range[1]);
        const qint64 meanGap = (stretch.shortestGap + stretch.longestGap) / 2;
        // A quarter of the stretches switch at each event. For the others, gaps of 100 to 300 ns
        // have a middle of 200 ns and give runs of 200 to 200000 ns.
        stretch.runLength = random.next() % 4 == 0 ? 0 : knownRuns::logUniform(random, meanGap, meanGap * 1000);
        options.stretches.push_back(stretch);
    }
    return options;
}
