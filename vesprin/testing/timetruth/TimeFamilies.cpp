/*
 * Builds made-up traces whose true times are known, grouped in named families, together with the
 * answer a reader of their counters is expected to reach. A table of recipes says what each family
 * fixes, and MemberDraw draws the rest from one generator seeded by family name and seed. It draws
 * the steps between events first, then the place of the bad run, the start and the true counters,
 * and only then spoils counters and works out the class. Each stage changes the steps, the trace
 * or the run that later stages read, so their order matters.
 */
#include "timetruth/TimeFamilies.h"

#include "timetruth/CounterStep.h"
#include "timetruth/FewestSetAside.h"
#include "timetruth/GapShapes.h"
#include "timetruth/TruthRandom.h"

#include <algorithm>
#include <cmath>

QString className(MemberClass memberClass)
{
    // WarnedGap leaves the switch for the return below, and so would a class added to the enum
    // without a case.
    switch (memberClass) {
    case MemberClass::Healthy:
        return "healthy";
    case MemberClass::SetAside:
        return "set-aside";
    case MemberClass::Plain:
        return "plain";
    case MemberClass::Unclear:
        return "unclear";
    case MemberClass::HeldBack:
        return "held-back";
    case MemberClass::WarnedGap:
        break;
    }
    return "warned-gap";
}

namespace {

enum class Forms { Any, LowCounter, OneCounter, HighCounter, FreeRunning };
enum class BadKind { None, AllOnes, RandomHigh, RandomLow, Stuck, GoingBack, BothWrong, InRange, HighBackByOne, JumpBack };
enum class RunPlace { Anywhere, BesideWrap, First, Last, Inside };

const char* badKindName(BadKind kind)
{
    // Indexed by the enum value, so names and BadKind must keep the same order; the text ends up
    // in member descriptions.
    static const char* const names[] = {"none", "all-ones", "random-high", "random-low", "stuck",
                                        "going-back", "both-wrong", "in-range", "high-back-by-one", "jump-back"};
    return names[static_cast<int>(kind)];
}

const char* runPlaceName(RunPlace place)
{
    static const char* const names[] = {"anywhere", "beside-wrap", "first", "last", "inside"};
    return names[static_cast<int>(place)];
}

// How one family draws its members.
struct FamilyRecipe {
    QString name;
    Forms forms = Forms::Any;
    int shape = -1; // a GapShapes::Shape, or -1 for any
    bool startNearWrap = false;
    BadKind bad = BadKind::None;
    // The shapes that the time course was found to misread.
    enum Example { NoExample, IdleSpan, OneIdleGap, BurstsWithRun, StepInMiddle, ToldGap } example = NoExample;
    RunPlace gapPlace = RunPlace::Inside; // where a gap the high counter tells lies: First, Last or Inside
    quint32 exampleHz = 0;   // the free-running counter of the example, 0 for one counter; the
                             // low counter under a high counter of seconds of a high counter step
    int exampleRun = 0;      // the run of all-ones values of the example
    double exampleJump = 0.0; // s the counter of a jump back example goes back
};

const std::vector<FamilyRecipe>& familyRecipes()
{
    // Built once on first use and never changed afterwards, which lets MemberDraw hold a reference
    // to an entry. The name is part of the seed, so renaming a family changes all its members,
    // while reordering the list only changes the order of names().
    static const std::vector<FamilyRecipe> recipes = [] {
        std::vector<FamilyRecipe> list;
        for (int shape = 0; shape < GapShapes::shapeCount; ++shape) {
            FamilyRecipe recipe;
            recipe.name = "healthy-" + GapShapes::name(static_cast<GapShapes::Shape>(shape));
            recipe.shape = shape;
            list.push_back(recipe);
        }
        FamilyRecipe nearWrap;
        nearWrap.name = "healthy-start-near-wrap";
        nearWrap.startNearWrap = true;
        list.push_back(nearWrap);

        const struct {
            const char* name;
            BadKind kind;
            Forms forms;
        } faulty[] = {{"faulty-all-ones", BadKind::AllOnes, Forms::Any},
                      {"faulty-random-high", BadKind::RandomHigh, Forms::Any},
                      {"faulty-random-low", BadKind::RandomLow, Forms::LowCounter},
                      {"faulty-stuck", BadKind::Stuck, Forms::LowCounter},
                      {"faulty-going-back", BadKind::GoingBack, Forms::LowCounter},
                      {"faulty-both-wrong", BadKind::BothWrong, Forms::LowCounter},
                      {"faulty-one-counter-in-range", BadKind::InRange, Forms::OneCounter},
                      {"faulty-high-back-by-one", BadKind::HighBackByOne, Forms::HighCounter},
                      {"faulty-free-running-jump-back", BadKind::JumpBack, Forms::FreeRunning}};
        for (const auto& kind : faulty) {
            FamilyRecipe recipe;
            recipe.name = kind.name;
            recipe.bad = kind.kind;
            recipe.forms = kind.forms;
            list.push_back(recipe);
        }

        const struct {
            const char* name;
            FamilyRecipe::Example example;
            quint32 hz;
            int run;
        } examples[] = {{"misread-idle-1ghz", FamilyRecipe::IdleSpan, 1000000000, 0},
                        {"misread-idle-32768hz", FamilyRecipe::IdleSpan, 32768, 0},
                        {"misread-idle-100mhz", FamilyRecipe::IdleSpan, 100000000, 0},
                        {"misread-idle-one-counter", FamilyRecipe::IdleSpan, 0, 0},
                        {"misread-one-counter-idle-gap", FamilyRecipe::OneIdleGap, 0, 0},
                        {"misread-bursts-1mhz-all-ones", FamilyRecipe::BurstsWithRun, 1000000, 1},
                        {"misread-32768hz-run-of-8", FamilyRecipe::BurstsWithRun, 32768, 8}};
        for (const auto& example : examples) {
            FamilyRecipe recipe;
            recipe.name = example.name;
            recipe.example = example.example;
            recipe.exampleHz = example.hz;
            recipe.exampleRun = example.run;
            // Only examples with a run are faulty. The others keep BadKind::None, so chooseRun()
            // picks no run and classify() calls them healthy.
            recipe.bad = example.run > 0 ? BadKind::AllOnes : BadKind::None;
            list.push_back(recipe);
        }

        const struct {
            const char* name;
            BadKind kind;
            quint32 hz;
            double jump;
        } steps[] = {{"misread-high-back-by-one-1ghz", BadKind::HighBackByOne, 1000000000, 0.0},
                     {"misread-free-running-1mhz-back-320s", BadKind::JumpBack, 1000000, 320.0}};
        for (const auto& step : steps) {
            FamilyRecipe recipe;
            recipe.name = step.name;
            recipe.example = FamilyRecipe::StepInMiddle;
            recipe.bad = step.kind;
            recipe.exampleHz = step.hz;
            recipe.exampleJump = step.jump;
            list.push_back(recipe);
        }

        const struct {
            const char* name;
            RunPlace place;
        } toldGaps[] = {{"healthy-told-gap-at-start", RunPlace::First},
                        {"healthy-told-gap-at-end", RunPlace::Last},
                        {"healthy-told-gap-in-middle", RunPlace::Inside}};
        for (const auto& gap : toldGaps) {
            FamilyRecipe recipe;
            recipe.name = gap.name;
            recipe.example = FamilyRecipe::ToldGap;
            recipe.gapPlace = gap.place;
            list.push_back(recipe);
        }
        return list;
    }();
    return recipes;
}

quint64 familySeed(const QString& family, quint64 seed)
{
    // Mixes in one UTF-16 unit at a time, xor before multiply, so the order of the letters counts.
    // The seed's multiplier is odd, hence one-to-one modulo 2^64: two different seeds of one
    // family can never give the same result.
    quint64 hash = 0xCBF29CE484222325ull;
    for (const QChar c : family) {
        hash ^= c.unicode();
        hash *= 0x100000001B3ull;
    }
    return hash ^ (seed * 0x9E3779B97F4A7C15ull);
}

const quint32 oneCounterHz[] = {1000, 32768, 1000000, 1000000000};
// The high counter of two counters starts at most this far on.
constexpr quint64 highestStart = 100000;

// Draws one member of a family: the counter form, the steps, the start, the event
// types, the bad run and the class.
class MemberDraw
{
public:
    MemberDraw(const FamilyRecipe& recipe, quint64 seed, int largestTrace)
        : recipe(recipe)
        , random(familySeed(recipe.name, seed))
        , largest(std::max(10, largestTrace))
        , trace(pickForm())
    {
    }

    FamilyMember draw(quint64 seed);

private:
    CounterForm pickForm();
    int eventCount();
    std::vector<quint64> drawSteps();
    std::vector<quint64> idleSpanSteps(GapShapes& shapes);
    std::vector<quint64> oneIdleGapSteps(GapShapes& shapes);
    std::vector<quint64> toldGapSteps(GapShapes& shapes);
    void capSpan(std::vector<quint64>& steps) const;
    void chooseRun(int events);
    void fitRun(std::vector<quint64>& steps) const;
    quint64 startTicks(std::vector<quint64>& steps);
    void fillEvents(const std::vector<quint64>& steps, quint64 start);
    void chooseTypes(const std::vector<quint64>& steps);
    Counters badCounters(int element, Counters before, Counters stuck, qint64 reach);
    void spoilRun();
    bool stepsCounters() const { return recipe.bad == BadKind::HighBackByOne || recipe.bad == BadKind::JumpBack; }
    CounterStep counterStep() const;
    void makeRoomForStep(std::vector<quint64>& steps) const;
    void placeStep();
    bool goodEventsReadTrue(const std::vector<int>& setAside) const;
    MemberClass classify(std::vector<int>* setAside, QString* note) const;

    const FamilyRecipe& recipe;
    TruthRandom random;
    int largest;
    // Declared after recipe and random, because its initializer runs pickForm(), which reads both.
    // The counter form is therefore the first thing drawn.
    TruthTrace trace;
    QString shapeName;
    int runFirst = -1; // the bad run, first and last element; none when runFirst < 0
    int runLast = -1;
    // Also steers startTicks(): BesideWrap makes it put a wrap at the run. Stays Anywhere when
    // there is no run.
    RunPlace place = RunPlace::Anywhere;
    // The fault an InRange run imitates, drawn once for the whole run. None for the other kinds,
    // and then left out of the description.
    BadKind inRangeKind = BadKind::None;
};

CounterForm MemberDraw::pickForm()
{
    // The order of these branches matters: examples that need a special form are settled first,
    // then the families bound to a form, then the remaining examples, and last the free choice.
    if (recipe.example == FamilyRecipe::ToldGap) {
        // A low counter whose half period lies below 30 s under a high counter that
        // tells longer steps: seconds or milliseconds.
        const struct {
            quint32 low;
            quint32 high;
        } pairs[] = {{1000000000, 1}, {1000000000, 1}, {2000000000, 1}, {1000000000, 1000}, {2000000000, 1000}, {100000000, 1}};
        // The bound of the draw must match the length of the table. The first pair stands there
        // twice and so comes up in two draws of six.
        const auto& pair = pairs[random.below(6)];
        return CounterForm::twoCounters(pair.low, pair.high);
    }
    if (recipe.example == FamilyRecipe::StepInMiddle) {
        if (recipe.bad == BadKind::HighBackByOne)
            return CounterForm::twoCounters(recipe.exampleHz, 1);
        return CounterForm::freeRunning(recipe.exampleHz, 0);
    }
    if (recipe.forms == Forms::HighCounter || recipe.forms == Forms::FreeRunning) {
        const quint32 hz[] = {32768, 1000000, 100000000, 1000000000, 2000000000};
        if (recipe.forms == Forms::FreeRunning || random.chance(0.3)) {
            // Families of the HighCounter form need a high counter, so they never pass 0 as its
            // rate; the free-running family may.
            const quint32 lowest = recipe.forms == Forms::HighCounter ? 1 : 0;
            const quint32 high = random.chance(0.5) ? lowest : static_cast<quint32>(random.between(1, 1000));
            return CounterForm::freeRunning(hz[random.below(5)], high);
        }
        const struct {
            quint32 low;
            quint32 high;
        } pairs[] = {{32768, 1}, {1000000, 1}, {100000000, 1}, {1000000000, 1}, {2000000000, 1}, {1000000, 1000}, {100000000, 100}};
        const auto& pair = pairs[random.below(7)];
        return CounterForm::twoCounters(pair.low, pair.high);
    }
    if (recipe.example != FamilyRecipe::NoExample) {
        if (recipe.exampleHz == 0)
            return CounterForm::oneCounter(oneCounterHz[random.below(4)]);
        return CounterForm::freeRunning(recipe.exampleHz, 0);
    }
    // Drawn even when the family allows one counter only. With Forms::Any about 30% of members get
    // one counter, 0.7 * 0.6 = 42% a free-running one and the remaining 28% two counters.
    // LowCounter families skip the first branch and split 60 to 40.
    const double which = random.unit();
    if (recipe.forms == Forms::OneCounter || (recipe.forms == Forms::Any && which < 0.3))
        return CounterForm::oneCounter(oneCounterHz[random.below(4)]);
    if (random.chance(0.6)) {
        const quint32 hz[] = {32768, 1000000, 100000000, 1000000000, 2000000000};
        const quint32 high = random.chance(0.2) ? static_cast<quint32>(random.between(1, 1000)) : 0;
        return CounterForm::freeRunning(hz[random.below(5)], high);
    }
    const struct {
        quint32 low;
        quint32 high;
    } pairs[] = {{1000000, 1}, {32768, 1}, {1000000000, 1}, {1000000, 1000}, {100000000, 100}};
    const auto& pair = pairs[random.below(5)];
    return CounterForm::twoCounters(pair.low, pair.high);
}

int MemberDraw::eventCount()
{
    if (recipe.example == FamilyRecipe::IdleSpan)
        return 40;
    if (recipe.example == FamilyRecipe::OneIdleGap)
        return std::min(largest, 10000);
    if (recipe.example == FamilyRecipe::BurstsWithRun)
        return static_cast<int>(random.between(40, 100));
    if (recipe.example == FamilyRecipe::StepInMiddle)
        return static_cast<int>(random.between(40, 400));
    if (recipe.example == FamilyRecipe::ToldGap)
        return static_cast<int>(std::lround(random.logUniform(20.0, std::min(largest, 2000) + 1.0)));
    // Logarithmic, so short traces are as common as long ones: with largest at 10000, 10 to 100
    // events come up about as often as 1000 to 10000.
    return static_cast<int>(std::lround(random.logUniform(10.0, largest + 1.0)));
}

std::vector<quint64> MemberDraw::idleSpanSteps(GapShapes& shapes)
{
    // A dense stretch, 3 to 6 idle steps that together span just over one period,
    // and a dense stretch again.
    const int events = eventCount();
    const int before = static_cast<int>(random.between(10, 25));
    const int idle = static_cast<int>(random.between(3, 6));
    // The added tick keeps the span above one period even after the cast cuts off the fraction.
    // Counters that went round once and a little further look almost as if they had stood still,
    // which is what makes this shape hard to read.
    const double span = static_cast<double>(trace.form.periodTicks()) * (1.0 + random.logUniform(1e-5, 1e-2)) + 1.0;
    std::vector<quint64> steps = shapes.dense(before - 1);
    const std::vector<quint64> idleSteps = shapes.idleStretch(static_cast<quint64>(span), idle);
    steps.insert(steps.end(), idleSteps.begin(), idleSteps.end());
    // Counts the idle steps really returned, since idleStretch() may raise their number. With 10
    // events before and 5 idle steps, 9 + 5 are in place and 39 - 14 = 25 follow, which makes 40
    // events in all.
    const std::vector<quint64> after = shapes.dense(events - 1 - static_cast<int>(steps.size()));
    steps.insert(steps.end(), after.begin(), after.end());
    shapeName = QString("dense %1, %2 idle steps over %3 periods").arg(before).arg(idleSteps.size()).arg(span / trace.form.periodTicks(), 0, 'f', 5);
    return steps;
}

std::vector<quint64> MemberDraw::oneIdleGapSteps(GapShapes& shapes)
{
    std::vector<quint64> steps = shapes.dense(eventCount() - 1);
    const size_t at = random.below(steps.size());
    // Overwrites a dense step, so the count of events stays. The idle step lasts 0.98 to 0.998 s;
    // at 1000 ticks a second that is 980 to 998 ticks.
    steps[at] = static_cast<quint64>(static_cast<double>(trace.form.tickHz()) * (0.98 + 0.018 * random.unit()));
    shapeName = QString("dense, idle step after event %1").arg(at);
    return steps;
}

// Steps of any shape with one idle step of 3 to 30 s, and of more than half the low
// counter's period, that the high counter tells: after the first 1 to 8 events, before
// the last 1 to 8, or with 9 events or more on either side.
std::vector<quint64> MemberDraw::toldGapSteps(GapShapes& shapes)
{
    const auto shape = static_cast<GapShapes::Shape>(random.below(GapShapes::shapeCount));
    std::vector<quint64> steps = shapes.draw(shape, eventCount() - 1);
    const int count = static_cast<int>(steps.size());
    // Step number at leads from event at to event at + 1. With 20 events there are 19 steps, and
    // the range 9 to 9 leaves just the middle one, with ten events on either side. The draw is
    // made for the other places too, which then replace it.
    int at = static_cast<int>(random.between(9, count - 10));
    if (recipe.gapPlace == RunPlace::First)
        at = static_cast<int>(random.between(0, 7));
    else if (recipe.gapPlace == RunPlace::Last)
        at = count - 1 - static_cast<int>(random.between(0, 7));
    const double tickHz = static_cast<double>(trace.form.tickHz());
    const double halfPeriod = static_cast<double>(trace.form.periodTicks()) / 2 / tickHz;
    // Drawn in whole milliseconds. The half second on top of the half period keeps the gap clearly
    // longer than the low counter alone can tell: a half period of 21.5 s makes the range start at
    // 22 s.
    const double seconds = random.between(static_cast<qint64>(std::max(3.0, halfPeriod + 0.5) * 1000), 30000) / 1000.0;
    // The random rest, less than one roll, varies where in a roll the gap ends. The seconds in the
    // description leave it out.
    steps[at] = static_cast<quint64>(seconds * tickHz) + random.below(trace.form.rollTicks());
    shapeName = QString("%1, idle %2 s after event %3 of %4").arg(GapShapes::name(shape)).arg(seconds, 0, 'f', 3).arg(at).arg(count + 1);
    return steps;
}

std::vector<quint64> MemberDraw::drawSteps()
{
    GapShapes shapes(random, trace.form.limitTicks(), trace.form.periodTicks());
    if (recipe.example == FamilyRecipe::IdleSpan)
        return idleSpanSteps(shapes);
    if (recipe.example == FamilyRecipe::OneIdleGap)
        return oneIdleGapSteps(shapes);
    if (recipe.example == FamilyRecipe::ToldGap)
        return toldGapSteps(shapes);
    const GapShapes::Shape shape = recipe.example == FamilyRecipe::BurstsWithRun
        ? GapShapes::Bursts
        : static_cast<GapShapes::Shape>(recipe.shape >= 0 ? recipe.shape : static_cast<int>(random.below(GapShapes::shapeCount)));
    shapeName = GapShapes::name(shape);
    // Steps lie between events, so there is one fewer than there are events.
    return shapes.draw(shape, eventCount() - 1);
}

// Keeps the whole trace within a thousand million seconds, and the high counter of two
// counters within 32 bits.
void MemberDraw::capSpan(std::vector<quint64>& steps) const
{
    quint64 widest = 1000000000ull * trace.form.tickHz();
    // The high counter may start up to highestStart on, so its room shrinks by twice that, which
    // leaves a margin. The limits fit 64 bits: a thousand million seconds at 2,000,000,000 ticks a
    // second are 2 * 10^18 ticks.
    if (trace.form.kind() == CounterForm::TwoCounters)
        widest = std::min(widest, ((quint64(1) << 32) - 2 * highestStart) * trace.form.rollTicks());
    quint64 span = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        span += steps[i];
        if (span > widest) {
            // Cuts off this step and all after it, so the trace gets shorter. The run must be
            // chosen after this, from the new number of events.
            steps.resize(i);
            return;
        }
    }
}

void MemberDraw::chooseRun(int events)
{
    if (recipe.bad == BadKind::None)
        return;
    if (stepsCounters()) {
        // In the middle half, in seven members of ten; the others stay healthy, and so do
        // members too short for a step with nine events on either side.
        const int clear = CounterStep::clearEvents;
        if (recipe.example == FamilyRecipe::StepInMiddle)
            runFirst = events / 2;
        else if (random.chance(0.7))
            runFirst = static_cast<int>(random.between(std::max(clear, events / 4), std::min(events - clear - 1, 3 * events / 4)));
        // Also catches the -1 of a member that drew no step. Both ends are checked, since nine
        // events must lie before the step and nine after it.
        if (runFirst < clear || runFirst + clear >= events)
            runFirst = -1;
        runLast = runFirst;
        place = RunPlace::Inside;
        return;
    }
    const int length = recipe.exampleRun > 0 ? recipe.exampleRun : static_cast<int>(random.between(1, FewestSetAside::longestRun));
    // Leaves at least two good events, so that a run inside the trace can have one on either side.
    const int run = std::min(length, events - 2);
    // The draw covers Anywhere, BesideWrap, First and Last; Inside is the fifth place and is kept
    // for examples. The order of RunPlace matters here.
    place = recipe.example != FamilyRecipe::NoExample ? RunPlace::Inside : static_cast<RunPlace>(random.below(4));
    switch (place) {
    case RunPlace::First:
        runFirst = 0;
        break;
    case RunPlace::Last:
        runFirst = events - run;
        break;
    case RunPlace::Anywhere:
        // With 10 events and a run of 3 there are 10 - 3 + 1 = 8 possible starts, 0 to 7.
        runFirst = static_cast<int>(random.below(static_cast<quint64>(events - run + 1)));
        break;
    case RunPlace::BesideWrap:
    case RunPlace::Inside:
        // Keeps a good event on both sides. With 10 events and a run of 3 the start is 1 to 6, and
        // a run from 6 ends at 8, before the good event 9.
        runFirst = static_cast<int>(random.between(1, events - run - 1));
        break;
    }
    runLast = runFirst + run - 1;
}

// The good events on both sides of the run lie closer than the counters can tell; a run
// at the start ends less than that after the first event.
void MemberDraw::fitRun(std::vector<quint64>& steps) const
{
    const int events = static_cast<int>(steps.size()) + 1;
    // Without a run, or with one that reaches the last event, there is no later good event to be
    // brought near.
    if (runFirst < 0 || runLast + 1 >= events)
        return;
    // Step i leads from event i to i + 1, so the steps that matter go from the one into the run to
    // the one out of it. A run at the start has no step into it.
    const int firstStep = std::max(0, runFirst - 1);
    const quint64 limit = trace.form.limitTicks();
    quint64 span = 0;
    for (int i = firstStep; i <= runLast; ++i)
        span += steps[i];
    if (span < limit)
        return;
    // Scaling to nine tenths of the limit keeps the proportions, and truncation can only shorten.
    // With a limit of 1000 and a span of 3000 the factor is 0.3, and a step of 600 becomes 180.
    const double scale = 0.9 * static_cast<double>(limit) / static_cast<double>(span);
    for (int i = firstStep; i <= runLast; ++i)
        steps[i] = static_cast<quint64>(static_cast<double>(steps[i]) * scale);
}

quint64 MemberDraw::startTicks(std::vector<quint64>& steps)
{
    const quint64 roll = trace.form.rollTicks();
    // Two counters also start with a random high counter: whole rolls leave the low part to be
    // chosen below. The other forms start within their first roll.
    const quint64 base = trace.form.kind() == CounterForm::TwoCounters ? roll * random.below(highestStart + 1) : 0;
    if (place == RunPlace::BesideWrap) {
        // The counter starts again between events wrapAt - 1 and wrapAt.
        const int wrapAt = static_cast<int>(random.between(std::max(1, runFirst), std::min<int>(steps.size(), runLast + 1)));
        // A wrap needs a step of at least one tick to fall into, and the draw below needs a bound
        // above 0. This changes the steps, so fillEvents() must come later.
        steps[wrapAt - 1] = std::max<quint64>(1, steps[wrapAt - 1]);
        quint64 before = 0;
        for (int i = 0; i < wrapAt; ++i)
            before += steps[i];
        const quint64 into = random.below(steps[wrapAt - 1]);
        // Picks the start so that event wrapAt lies into ticks past a wrap. With a roll of 1000,
        // before 30, a last step of 20 and into 5, the start is 975: the event before the wrap is
        // at 985 and wrapAt at 1005, which reads 5.
        return base + (roll - before % roll + into) % roll;
    }
    if (runFirst == 0 && runLast + 1 < static_cast<int>(steps.size()) + 1
        && trace.form.kind() != CounterForm::TwoCounters) {
        // No wrap under bad values at the start: what the counters did there cannot be
        // known.
        quint64 span = 0;
        for (int i = 0; i <= runLast; ++i)
            span += steps[i];
        // The first good event after the run comes at roll - 1 at the latest. fitRun() must have
        // brought the span under the limit before, as the subtraction is unsigned.
        return base + random.below(roll - span);
    }
    if (recipe.startNearWrap) {
        quint64 first = 1;
        for (size_t i = 0; i < std::min<size_t>(3, steps.size()); ++i)
            first += steps[i];
        // Starts 1 to first ticks before the wrap. Steps of 10, 20 and 30 give first = 61, so the
        // counters wrap by the fourth event, except from the farthest start, which is then still
        // one tick short.
        return base + roll - 1 - random.below(std::min(roll - 1, first));
    }
    return base + random.below(roll);
}

void MemberDraw::fillEvents(const std::vector<quint64>& steps, quint64 start)
{
    trace.events.resize(steps.size() + 1);
    quint64 ticks = start;
    for (size_t i = 0; i < trace.events.size(); ++i) {
        if (i > 0)
            ticks += steps[i - 1];
        TruthEvent& event = trace.events[i];
        event.trueTicks = ticks;
        event.counters = trace.form.countersAt(ticks);
        // Without a run both ends are -1, so no event is marked. All counters are still true here;
        // spoilRun() or the counter step changes them later.
        event.bad = static_cast<int>(i) >= runFirst && static_cast<int>(i) <= runLast;
    }
}

// Task switches and service calls, with a few markers and packets where the events on
// both sides lie closer than the counters can tell; never on a bad event or beside one.
void MemberDraw::chooseTypes(const std::vector<quint64>& steps)
{
    const int count = static_cast<int>(trace.events.size());
    const quint64 limit = trace.form.limitTicks();
    bool syncBefore = false;
    for (int i = 0; i < count; ++i) {
        TruthEvent& event = trace.events[i];
        // Covers the run and one event on each side. It reads the run's final place, so a counter
        // step must have been moved before this is called.
        const bool nearRun = runFirst >= 0 && i >= runFirst - 1 && i <= runLast + 1;
        // The tests of i come first because they guard the reads of steps[i - 1] and steps[i]. No
        // two markers or packets follow each other, so the neighbours on both sides are ordinary
        // events, and it is the sum of both steps that must stay below the limit.
        const bool syncAllowed = i > 0 && i + 1 < count && !nearRun && !syncBefore
            && steps[i - 1] + steps[i] < limit;
        if (syncAllowed && random.chance(0.05)) {
            const qint32 packet = static_cast<qint32>(random.between(1, 65535));
            switch (random.below(3)) {
            case 0:
                event.type = TruthEventType::syncMarker;
                event.param1 = (1 << 8) | static_cast<qint32>(random.below(4));
                event.param2 = packet;
                break;
            case 1:
                event.type = TruthEventType::userMarker;
                event.param1 = static_cast<qint32>(random.below(1 << 24));
                event.param2 = static_cast<qint32>(random.below(1000));
                break;
            default:
                event.type = TruthEventType::packetSending;
                event.param1 = (1 << 8) | static_cast<qint32>(random.below(4));
                // The packet number fills the low 16 bits and a value from 0 to 3 sits above it: 2
                // and packet 5 give 131072 + 5 = 131077.
                event.param2 = static_cast<qint32>(random.below(4) << 16) | packet;
                break;
            }
            syncBefore = true;
            continue;
        }
        syncBefore = false;
        const double which = random.unit();
        if (which < 0.7) {
            event.type = TruthEventType::taskSwitch;
            event.param1 = 1;
            event.param2 = static_cast<qint32>(random.below(4));
        } else {
            event.type = which < 0.85 ? TruthEventType::serviceRequest : TruthEventType::serviceCompleted;
            event.param1 = static_cast<qint32>(random.between(1, 40));
            event.param2 = static_cast<qint32>(random.below(256));
        }
    }
}

Counters MemberDraw::badCounters(int element, Counters before, Counters stuck, qint64 reach)
{
    const CounterForm& form = trace.form;
    // Read before this element is overwritten. Kinds that spoil one counter only keep the other
    // one true from here.
    const Counters truth = trace.events[element].counters;
    const bool one = form.kind() == CounterForm::OneCounter;
    const quint64 hz = form.highCounterHz();
    Counters bad = truth;
    switch (recipe.bad) {
    case BadKind::None:
        break;
    // A single counter keeps its value in high, the other forms have their fine counter in low.
    case BadKind::AllOnes:
        (one ? bad.high : bad.low) = 0xFFFFFFFFu;
        break;
    case BadKind::RandomHigh:
        // A single counter's good values lie below hz, so a value from twice that up is plainly
        // out of range.
        bad.high = one ? static_cast<quint32>(random.between(static_cast<qint64>(2 * hz), 0xFFFFFFFFll))
                       : static_cast<quint32>(random.next());
        // A random value may hit the true one by chance; flipping one bit makes sure that it
        // differs.
        if (!one && bad.high == truth.high)
            bad.high ^= 1u << random.below(32);
        break;
    case BadKind::RandomLow:
        bad.low = static_cast<quint32>(random.next());
        break;
    case BadKind::BothWrong:
        bad.low = static_cast<quint32>(random.next());
        bad.high = static_cast<quint32>(random.next());
        break;
    case BadKind::Stuck:
        bad = stuck;
        break;
    case BadKind::GoingBack: {
        // Each value lies back from the good value before the run, further than the
        // eight steps before that value span and further each time.
        const qint64 back = reach
            + static_cast<qint64>(random.logUniform(1.0, static_cast<double>(form.limitTicks()) / 4.0))
                * (element - runFirst + 1);
        const qint64 reading = form.rawReading(before) - back;
        // Unsigned subtraction goes back through zero as a 32-bit counter does: 5 less 10 gives
        // 4294967291. The high counter is rebuilt only for the other forms, whose reading stops at
        // 0 instead.
        if (form.kind() == CounterForm::FreeRunning)
            bad.low = static_cast<quint32>(before.low - static_cast<quint32>(back));
        else
            bad = form.countersAt(static_cast<quint64>(std::max<qint64>(0, reading)));
        break;
    }
    case BadKind::HighBackByOne:
    case BadKind::JumpBack:
        break; // steps the counters keep, taken by CounterStep
    case BadKind::InRange:
        if (inRangeKind == BadKind::Stuck)
            bad = stuck;
        else if (inRangeKind == BadKind::GoingBack)
            bad.high = static_cast<quint32>((before.high + hz - 1 - random.below(hz / 2)) % hz);
        else
            bad.high = static_cast<quint32>(random.below(hz));
        break;
    }
    return bad;
}

void MemberDraw::spoilRun()
{
    if (runFirst < 0)
        return;
    if (recipe.bad == BadKind::InRange) {
        const BadKind kinds[] = {BadKind::RandomHigh, BadKind::Stuck, BadKind::GoingBack};
        inRangeKind = kinds[random.below(3)];
    }
    // Everything taken from the true counters is read before the loop starts to overwrite them.
    // For a run at the start, the first event itself stands in for the good value before it.
    const Counters before = trace.events[std::max(0, runFirst - 1)].counters;
    Counters stuck = trace.events[runFirst].counters;
    // Half the runs with a good event before them repeat its value; the others stick at a random
    // one, which is still in range for a single counter.
    if (runFirst > 0 && random.chance(0.5)) {
        stuck = before;
    } else if (trace.form.kind() == CounterForm::OneCounter) {
        stuck.high = static_cast<quint32>(random.below(trace.form.highCounterHz()));
    } else {
        stuck.low = static_cast<quint32>(random.next());
    }
    const int left = std::max(0, runFirst - 1);
    // The time from eight events before the last good one up to it, plus one tick, so a value
    // going back by more lands before all of them. Near the start of the trace fewer events count.
    const qint64 reach = static_cast<qint64>(trace.events[left].trueTicks - trace.events[std::max(0, left - 8)].trueTicks) + 1;
    for (int element = runFirst; element <= runLast; ++element)
        trace.events[element].counters = badCounters(element, before, stuck, reach);
}

CounterStep MemberDraw::counterStep() const
{
    return CounterStep(recipe.bad == BadKind::HighBackByOne ? CounterStep::HighBackByOne : CounterStep::JumpBack, trace.form,
                       static_cast<quint64>(recipe.exampleJump * static_cast<double>(trace.form.tickHz())));
}

// The nine events before the step lie within a tenth of its room.
void MemberDraw::makeRoomForStep(std::vector<quint64>& steps) const
{
    if (runFirst < CounterStep::clearEvents)
        return;
    const quint64 room = counterStep().room();
    // Nine steps of at most a hundredth of the room add up to no more than 9% of it: a room of
    // 5000 gives steps up to 50 and 450 in all.
    for (int i = runFirst - CounterStep::clearEvents; i < runFirst; ++i)
        steps[i] = std::min(steps[i], room / 100);
}

// Moves the step to the nearest event where it shows as it should (none: the member is
// healthy) and marks that event alone as bad.
void MemberDraw::placeStep()
{
    if (runFirst < 0)
        return;
    // Needs the filled events and may return a negative element, after which the rest of the
    // drawing treats the member as healthy.
    runFirst = runLast = counterStep().eventFor(trace, runFirst);
    // Marks afresh, because fillEvents() marked the place chosen before the move.
    for (size_t i = 0; i < trace.events.size(); ++i)
        trace.events[i].bad = static_cast<int>(i) == runFirst;
}

// Whether the plain reading of the events left after the set puts every good event at
// its true time.
bool MemberDraw::goodEventsReadTrue(const std::vector<int>& setAside) const
{
    std::vector<bool> aside(trace.events.size(), false);
    for (int element : setAside)
        aside[element] = true;
    std::vector<TruthRecord> kept;
    for (const TruthRecord& record : trace.records()) {
        if (!aside[record.element])
            kept.push_back(record);
    }
    const std::vector<qint64> readings = trace.plainReadings(kept);
    for (size_t r = 0; r < kept.size(); ++r) {
        const TruthEvent& event = trace.events[kept[r].element];
        // The readings run parallel to the kept records. Bad events that were not set aside may
        // read wrong; a single good event off by one tick fails the set.
        if (!event.bad && readings[r] != trace.form.readingOf(event.trueTicks))
            return false;
    }
    return true;
}

MemberClass MemberDraw::classify(std::vector<int>* setAside, QString* note) const
{
    if (runFirst < 0)
        return MemberClass::Healthy;
    const FewestSetAside fewest(trace);
    // The search is made twice, the second time taking gaps as told by the high counter. If the
    // two results differ, the right answer depends on how such a gap is read, and the member is
    // not used as a clear case.
    if (!(fewest == FewestSetAside(trace, FewestSetAside::HighCounterGaps::Told))) {
        *note = ", a step the high counter tells reads as an idle gap or as bad values";
        return MemberClass::Unclear;
    }
    if (fewest.verdict() == FewestSetAside::NothingShows)
        return MemberClass::Plain;
    if (fewest.verdict() == FewestSetAside::Unclear) {
        *note = ", several fewest sets or none";
        return MemberClass::Unclear;
    }
    QStringList lines;
    for (int element : fewest.elements())
        lines << QString::number(TruthTrace::lineOf(element));
    // One fewest set is not enough: it must hold bad events only, and the events left must read
    // true. A set that fails either test makes the member unclear, and the note says which.
    const bool onlyBad = std::all_of(fewest.elements().begin(), fewest.elements().end(),
                                     [this](int element) { return trace.events[element].bad; });
    if (onlyBad && goodEventsReadTrue(fewest.elements())) {
        *setAside = fewest.elements();
        // The set holds bad events only, so a different size means a smaller one: some bad values
        // read well enough to stay.
        if (fewest.elements().size() != static_cast<size_t>(runLast - runFirst + 1))
            *note = ", the fewest set is at lines " + lines.join(' ');
        return MemberClass::SetAside;
    }
    *note = QString(", the one fewest set is at lines %1 and %2").arg(lines.join(' '), onlyBad ? "moves good events" : "holds good events");
    return MemberClass::Unclear;
}

FamilyMember MemberDraw::draw(quint64 seed)
{
    std::vector<quint64> steps = drawSteps();
    capSpan(steps);
    // Uses the number of events that capSpan() left. Room for a step or a fitted run can be made
    // only once its place is known, and before the start is drawn from the steps.
    chooseRun(static_cast<int>(steps.size()) + 1);
    if (stepsCounters())
        makeRoomForStep(steps);
    else
        fitRun(steps);
    const quint64 start = startTicks(steps);
    fillEvents(steps, start);
    // The step may move or vanish here, so the types, which keep clear of it, are chosen
    // afterwards.
    if (stepsCounters())
        placeStep();
    chooseTypes(steps);
    CounterStep counterStep = this->counterStep();
    if (stepsCounters() && runFirst >= 0)
        counterStep.take(trace, runFirst, random);
    else
        spoilRun();

    QString classNote;
    FamilyMember member{recipe.name, seed, trace, MemberClass::Healthy, {}, {}, {}};
    if (stepsCounters()) {
        // Members with a counter step get their class from the kind of step alone and do not go
        // through classify(), whose search is for runs of bad values.
        member.memberClass = runFirst < 0 ? MemberClass::Healthy
            : recipe.bad == BadKind::HighBackByOne ? MemberClass::HeldBack : MemberClass::WarnedGap;
        member.stepElement = counterStep.element();
        member.stepShift = counterStep.shift();
    } else {
        member.memberClass = classify(&member.setAside, &classNote);
    }
    // Without a run this goes from 0 to -1 and adds nothing.
    for (int element = std::max(0, runFirst); element <= runLast; ++element)
        member.badElements.push_back(element);
    member.description = QString("%1, %2 events, %3").arg(trace.form.name()).arg(trace.events.size()).arg(shapeName);
    if (recipe.startNearWrap)
        member.description += ", start near a wrap";
    if (stepsCounters() && runFirst >= 0)
        member.description += ", " + counterStep.describe();
    else if (runFirst >= 0)
        member.description += QString(", %1%2 run of %3 %4 from line %5")
                                  .arg(badKindName(recipe.bad))
                                  .arg(inRangeKind != BadKind::None ? QString(" (") + badKindName(inRangeKind) + ")" : QString())
                                  .arg(runLast - runFirst + 1)
                                  .arg(runPlaceName(place))
                                  .arg(TruthTrace::lineOf(runFirst));
    member.description += classNote;
    return member;
}

} // namespace

QStringList TimeFamilies::names()
{
    QStringList list;
    for (const FamilyRecipe& recipe : familyRecipes())
        list << recipe.name;
    return list;
}

FamilyMember TimeFamilies::draw(const QString& family, quint64 seed, int largestTrace)
{
    // The name must match exactly. An unknown one ends the program through qFatal(), which does
    // not return, so no value is needed after it.
    for (const FamilyRecipe& recipe : familyRecipes()) {
        if (family == recipe.name)
            return MemberDraw(recipe, seed, largestTrace).draw(seed);
    }
    qFatal("no family %s", qPrintable(family));
}
