#pragma once

#include <QtGlobal>

#include <array>
#include <deque>

// Keeps the times of a trace on one course where its counters leave it. The instants of
// a trace (the counter readings of its events, consecutive events that read alike being
// one instant) come in one by one; an instant is placed once it and the instants after it
// fill a `window` (or the trace has ended).
//
// The rule: the course of a trace is the longest chain of its instants in which each
// follows the one before by a usual step. From one instant to a later one the counters
// step
// - on, by the difference of their times;
// - through a wrap: the low counter passed 2^32 while its high part stayed and the later
//   reading lies less than half a period ahead once one period is added (with one counter,
//   each decrease of it counts one elapsed second);
// - back: anything else.
// Steps on add up: every chain between two instants that never steps back spans the same
// time, but for one period of the low counter per wrap it takes. So a run of bad values
// that leaves the course and comes back either steps back or takes a wrap that the
// course does not, and a step back costs the chain `longestGlitch` + 1 instants, and so
// does a wrap beyond the fewest that a chain to the same instant takes, unless the time
// it gives is usual. A chain that leaves instants out still owes the time they took (a
// step over k instants is about k + 1 steps of the trace's pace): a chain that skips a
// real wrap by putting a period's instants aside gives its steps next to no time, while
// bad values that go round the counter give a few steps a whole period. Where both
// readings are usual, the wraps hold; so a trace without bad values whose steps are all
// shorter than the counters tell (half a period of the low counter, a second for one
// counter) keeps its course at every density. A run of up to `longestGlitch` instants
// off the course (wherever it falls: at the start, beside a wrap, anywhere) is a glitch
// and the instants after it keep their own times, while a longer one is the trace's own:
// a jump back of the counters is followed one usual step (the mean step of the trace so
// far) after the latest time, and every later instant is moved on as far. Where the
// trace starts or ends within the window, the course around a step is not all there,
// and steps are also judged by their length against the typical step (the lower
// quartile of the steps of the window and of the last `window` instants placed on the
// course, which a run of bad values does not move): a step on that lies further ahead
// than the whole trace before it and `unusualSteps` typical steps (once the trace has
// taken a window of steps) costs as much where it is longer than the counters tell or
// the instants after it step back, and so does a wrap of more than `unusualSteps`
// typical steps where they step back; before the course has started, a chain that
// leaves out the trace's first instant pays for a step on of more than `unusualSteps`
// typical steps. A real pause after the first instants or before the last ones stays
// where the counters tell it, and so does a first instant that lies before the rest by
// a pause.
//
// A glitch is put at the time of the latest instant on the course (or of the first one,
// before it). A wrap of the low counter moves the instant and every later one on by one
// period of it.
class TimeCourse
{
public:
    // The longest run of instants off the course that is taken for a glitch.
    static constexpr int longestGlitch = 8;
    static constexpr int window = 2 * longestGlitch + 1;
    // How many wraps of the low counter a chain of the window is told to take; more count
    // as many.
    static constexpr int mostWrapsTold = 3;
    static constexpr quint64 unusualSteps = 1000;

    struct Reading {
        quint64 counted; // the nanoseconds the counters give, without wraps
        quint32 lowCounter;
        quint32 highCounter;
    };

    enum Placement { AsCounted, Wrapped, Glitch, JumpBack };

    struct Placed {
        quint64 ts;
        Placement placement;
        // The part of the step from the latest time that a correction inserted: no task
        // ran in it.
        quint64 inserted;
        bool inRange; // false when the time lies beyond 64 bits
    };

    // The period of the low counter in nanoseconds, whose wraps the course follows; or,
    // with `oneCounter`, the trace has a single counter, each decrease of which counts
    // one second.
    void setWrapping(quint64 lowCounterPeriod, bool oneCounter);

    void add(const Reading& reading);
    bool hasWaiting() const { return !waiting.empty(); }
    // True when the instants after the first waiting one suffice to place it.
    bool canPlace() const { return waiting.size() >= size_t(window); }
    // Places the first waiting instant (at the end of the trace, when fewer follow, too).
    Placed place();
    // How many seconds the one-counter form has counted for decreases on the course.
    quint32 countedSeconds() const { return seconds; }

private:
    enum class Kind { On, Wrap, Back };
    struct Step {
        Kind kind;
        quint64 length; // forward, the period of a wrap included; 0 back
    };
    struct Waiting {
        Reading reading;
        Step fromPrevious; // from the waiting instant before (on, from none)
    };

    Step step(const Reading& from, const Reading& to) const;
    bool firstIsOnCourse(bool lenient, size_t* firstOnCourse) const;
    // The lower quartile of the steps on and through wraps between neighbours of the
    // window and of the latest instants placed on the course (the mean step of the trace
    // so far, when they hold few).
    quint64 typicalStep() const;
    int cost(const Step& s, quint64 typical, bool lenient, bool backAfter) const;
    // A step as a chain takes it: the instants it gains (one, less its cost), whether it
    // wraps, whether it steps back, and whether it is a step on of more than
    // `unusualSteps` typical steps.
    struct Link {
        int gain;
        int wrap;
        bool back;
        bool unusual;
    };
    struct Links {
        std::array<Link, window> fromLatest;
        std::array<std::array<Link, window>, window> between; // [earlier][later]
    };
    Links linksOf(size_t n, quint64 typical, bool lenient) const;
    std::array<int, window> fewestWraps(const Links& links, size_t start, size_t n) const;
    struct Chains {
        int withFirst;
        int withoutFirst;
    };
    Chains bestChains(const Links& links, size_t start, size_t n, double usual) const;
    bool wrapsAreUsual(size_t j, size_t start, int fewest, int taken, double usual) const;
    // What the wraps beyond the fewest cost a chain to instant j: as much as a step back
    // each, unless they are usual.
    int extraWrapCost(size_t j, size_t start, int fewest, int taken, double usual) const;
    // The mean step of the latest steps on the course that span two periods (or of the
    // last `paceStepsKept`), or of the window's where that is longer.
    double pace(size_t n) const;
    double windowPace(size_t n) const;
    // Whether the chain of every instant from the latest on the course to the waiting
    // instant j takes `taken` wraps, never steps back, and takes no step longer than
    // `courseStepFits` times the longest of the latest steps the pace is taken over.
    bool takesCourseSteps(size_t j, int taken) const;
    // The longest step the counters tell from a step back: half a period of the low
    // counter, or one second for a single counter.
    quint64 longestTold() const;
    bool isFarAhead(quint64 length, quint64 typical) const;
    // More than `unusualSteps` typical steps long.
    static bool isUnusual(quint64 length, quint64 typical);
    quint64 usualStep() const { return steps > 0 ? stepSum / steps : 0; }
    Placed placeOnCourse(const Reading& reading);
    void notePace(quint64 length);

    std::deque<Waiting> waiting;
    size_t irregular = 0; // waiting instants after the first not a step on from the one before
    quint64 period = 0;
    bool eachDecreaseWraps = false;
    quint64 carried = 0; // what the wraps and corrections so far add to every reading
    quint32 seconds = 0;
    bool started = false;
    size_t putAside = 0; // the instants put aside as a glitch since the latest on the course
    size_t beforeStart = 0; // waiting instants before the one the course starts with
    quint64 latest = 0;        // the time of the latest instant on the course
    Reading latestReading{0, 0, 0};
    quint64 stepSum = 0; // the steps between instants placed as counted or wrapped
    quint64 steps = 0;
    // The latest of those steps that span two periods of the wrapping counter, at most
    // `paceStepsKept`, and their sum.
    std::deque<quint64> paceSteps;
    unsigned __int128 paceSum = 0;
    // The last `window` of those steps, the latest at `steps % window`.
    std::array<quint64, window> recentSteps{};
};
