#include "widgets/view/RoundMatch.h"

#include "model/PacketIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <vector>

namespace {

using Packet = PacketTimes::Packet;

constexpr qint64 numbersPerRound = PacketIndex::numbersPerRound;
// A shift that pairs fewer than half as many packets as the best one of its pair of
// stretches pairs only part of the time the stretches span (a node traced late, or
// stretches that overlap little once moved), and speaks with a voice of its own (see the
// class comment).
constexpr double fewestShare = 2;
// The shifts of a pair of stretches, ordered by where their bounds lie, lie about a round
// of the sender apart: the one that fits an offset best is among the few whose bounds lie
// nearest to it.
constexpr std::ptrdiff_t nearestShifts = 4;
// The trend of a shift is taken from this many samples at least, and how tightly a
// shift that pairs few fits (see PairMeasure).
constexpr size_t fewestForTrend = 8;
// Of the bounds of a shift, one in this many may stray beyond the offset it agrees with.
constexpr size_t straysPer = 32;
constexpr double infinity = std::numeric_limits<double>::infinity();
// How much more a nanosecond of a bound beyond the offset weighs than one of room.
constexpr double violationWeight = 32;
// Bounds that fit an offset tighter than this (ns) tell no more about the round: a few
// packets fit any shift about as tightly.
constexpr double tightestTelling = 1e6;

// The packets of one sender in a list ordered by sender and number.
struct Span {
    const Packet* first;
    const Packet* last; // one past the end
    size_t size() const { return size_t(last - first); }
};

std::vector<Span> senderSpans(const std::vector<Packet>& list)
{
    std::vector<Span> spans;
    for (size_t i = 0; i < list.size();) {
        size_t end = i + 1;
        while (end < list.size() && list[end].sender == list[i].sender)
            ++end;
        spans.push_back({list.data() + i, list.data() + end});
        i = end;
    }
    return spans;
}

const Packet* find(const Span& span, qint64 number)
{
    const Packet* found = std::lower_bound(span.first, span.last, number,
                                           [](const Packet& packet, qint64 n) { return packet.number < n; });
    return found != span.last && found->number == number ? found : nullptr;
}

// What one shared packet tells: at b's time, a's time less b's bounds the offset from
// below when a saw the packet first, from above when b did.
struct Sample {
    double at;
    double value;
    bool lower;
};

// How many of a shift's bounds on one side may stray: one in `straysPer`, and one of a
// few.
size_t strayCount(size_t bounds)
{
    return bounds >= straysPer ? bounds / straysPer : bounds > 1 ? 1 : 0;
}

// One shift of the packets of one sender that the two nodes hold in one stretch each,
// tried on samples of the packets it pairs.
struct ShiftTrial {
    RoundMatch::Stretches stretches;
    qint32 shift;
    double packetsPerSample; // how many of the packets a sample stands for
    std::vector<Sample> samples;
    // With the drift taken out: the count and mean of each side's bounds, the highest
    // lower bound and the lowest upper bound (a few strays aside).
    size_t lowerCount = 0;
    size_t upperCount = 0;
    double lowerMean = 0;
    double upperMean = 0;
    double top = -infinity;
    double bottom = infinity;

    bool agrees(double offset) const { return top <= offset && offset <= bottom; }
    double packets() const { return packetsPerSample * double(samples.size()); }
    // How far the bounds lie from the offset on average.
    double looseness(double offset) const
    {
        return (double(lowerCount) * (offset - lowerMean) + double(upperCount) * (upperMean - offset))
            / double(lowerCount + upperCount);
    }
    double distance(double offset) const { return std::max({top - offset, offset - bottom, 0.0}); }
    // Where its bounds lie: the offset that agrees with them (the midst of their room when
    // they bound it from both sides).
    double place() const
    {
        if (lowerCount > 0 && upperCount > 0)
            return top / 2 + bottom / 2;
        return lowerCount > 0 ? top : bottom;
    }

    // The line through the bounds (least squares): its slope, within the slopes of
    // clocks, and how far that slope may be off (its standard error: the bounds' scatter
    // around the line over the spread of their times).
    struct Fit {
        double slope;
        double slopeError;
    };
    Fit fit() const
    {
        double meanAt = 0;
        double meanValue = 0;
        for (const Sample& sample : samples) {
            meanAt += sample.at;
            meanValue += sample.value;
        }
        meanAt /= double(samples.size());
        meanValue /= double(samples.size());
        double covariance = 0;
        double variance = 0;
        for (const Sample& sample : samples) {
            covariance += (sample.at - meanAt) * (sample.value - meanValue);
            variance += (sample.at - meanAt) * (sample.at - meanAt);
        }
        const double slope = variance > 0 ? std::clamp(covariance / variance, -RoundMatch::steepestDrift,
                                                       RoundMatch::steepestDrift)
                                          : 0.0;
        double squares = 0;
        for (const Sample& sample : samples) {
            const double off = sample.value - meanValue - slope * (sample.at - meanAt);
            squares += off * off;
        }
        const double scatter = std::sqrt(squares / double(samples.size()));
        return {slope, variance > 0 ? scatter / std::sqrt(variance) : infinity};
    }

    void summarize(double drift, double referenceTime)
    {
        std::vector<double> lowers;
        std::vector<double> uppers;
        for (const Sample& sample : samples)
            (sample.lower ? lowers : uppers).push_back(sample.value - drift * (sample.at - referenceTime));
        lowerCount = lowers.size();
        upperCount = uppers.size();
        const auto mean = [](const std::vector<double>& values) {
            double sum = 0;
            for (double value : values)
                sum += value;
            return values.empty() ? 0.0 : sum / double(values.size());
        };
        lowerMean = mean(lowers);
        upperMean = mean(uppers);
        if (!lowers.empty()) {
            const auto strays = lowers.begin() + std::ptrdiff_t(strayCount(lowers.size()));
            std::nth_element(lowers.begin(), strays, lowers.end(), std::greater<double>());
            top = *strays;
        }
        if (!uppers.empty()) {
            const auto strays = uppers.begin() + std::ptrdiff_t(strayCount(uppers.size()));
            std::nth_element(uppers.begin(), strays, uppers.end());
            bottom = *strays;
        }
    }
};

// Tries every shift under which the two nodes share packets of one sender, on samples
// spread over the smaller side's packets, and keeps each, stretch by stretch.
void tryShifts(quint32 sender, const Span& inA, const Span& inB, std::vector<ShiftTrial>* trials)
{
    const bool sampleA = inA.size() <= inB.size();
    const Span& sampled = sampleA ? inA : inB;
    const Span& other = sampleA ? inB : inA;
    const size_t count = std::min(sampled.size(), size_t(RoundMatch::samplesPerShift));
    const double packetsPerSample = double(sampled.size()) / double(count);
    std::vector<const Packet*> picks;
    for (size_t k = 0; k < count; ++k)
        picks.push_back(sampled.first + (count > 1 ? k * (sampled.size() - 1) / (count - 1) : 0));
    const qint64 lowest = PacketIndex::roundOf(inA.first->number - (inB.last - 1)->number);
    const qint64 highest = PacketIndex::roundOf((inA.last - 1)->number - inB.first->number) + 1;

    std::map<std::pair<qint32, qint32>, std::vector<ShiftTrial>> byStretches;
    for (qint64 shift = lowest; shift <= highest; ++shift) {
        std::map<std::pair<qint32, qint32>, ShiftTrial> found;
        for (const Packet* pick : picks) {
            const qint64 moved = shift * numbersPerRound;
            const Packet* partner = find(other, sampleA ? pick->number - moved : pick->number + moved);
            if (!partner)
                continue;
            const Packet& a = sampleA ? *pick : *partner;
            const Packet& b = sampleA ? *partner : *pick;
            if (!PacketTimes::canBeOnePacket(a, b))
                continue;
            ShiftTrial& trial = found[{a.stretch, b.stretch}];
            trial.stretches = {sender, a.stretch, b.stretch};
            trial.shift = qint32(shift);
            trial.packetsPerSample = packetsPerSample;
            trial.samples.push_back({double(b.positiveTime), double(a.positiveTime) - double(b.positiveTime),
                                     PacketTimes::firstOfTwo(a, b)});
        }
        for (auto& entry : found)
            byStretches[entry.first].push_back(std::move(entry.second));
    }
    for (auto& entry : byStretches) {
        for (ShiftTrial& trial : entry.second)
            trials->push_back(std::move(trial));
    }
}

// How badly a shift fits an offset: the looseness of its bounds there, where a shift
// that does not agree with it also pays for every nanosecond its bounds lie beyond it,
// `violationWeight` times over.
double misfitOf(const ShiftTrial& trial, double offset)
{
    const double loose = std::max(0.0, trial.looseness(offset));
    return trial.agrees(offset) ? loose : loose + violationWeight * trial.distance(offset);
}

// How a pair of stretches is weighed (see the class comment).
struct PairMeasure {
    double most;    // the packets of its best shift
    double leftOut; // the most it pays at an offset
    double chance;  // how loosely its shifts fit by chance, for a shift that pairs few

    bool pairsFew(const ShiftTrial& trial) const { return trial.packets() * fewestShare < most; }
    // Whether a shift counts at an offset: one that pairs few only where its bounds lie
    // closer to it than chance, and only on as many samples as tell a trend (a handful of
    // packets fit any shift about as tightly).
    bool counts(const ShiftTrial& trial, double offset) const
    {
        return !pairsFew(trial)
            || (trial.samples.size() >= fewestForTrend && std::max(0.0, trial.looseness(offset)) < chance);
    }
};

// The shift of a pair of stretches that fits the offset best, of those that count there:
// of the shifts ordered by their place (see orderByPlace), those nearest to it, or where
// none of them counts, any.
const ShiftTrial& bestFitting(const std::vector<ShiftTrial>& trials, std::pair<size_t, size_t> run, double offset,
                              const PairMeasure& measure)
{
    const auto first = trials.begin() + std::ptrdiff_t(run.first);
    const auto last = trials.begin() + std::ptrdiff_t(run.second);
    const auto at = std::lower_bound(first, last, offset,
                                     [](const ShiftTrial& trial, double o) { return trial.place() < o; });
    const auto bestAmong = [&](std::vector<ShiftTrial>::const_iterator from, std::vector<ShiftTrial>::const_iterator to) {
        const ShiftTrial* best = nullptr;
        double least = infinity;
        for (auto trial = from; trial != to; ++trial) {
            if (!measure.counts(*trial, offset))
                continue;
            const double misfit = misfitOf(*trial, offset);
            if (!best || misfit < least) {
                best = &*trial;
                least = misfit;
            }
        }
        return best;
    };
    const ShiftTrial* best = bestAmong(at - std::min(nearestShifts, at - first), at + std::min(nearestShifts, last - at));
    return best ? *best : *bestAmong(first, last);
}

// How tightly a pair of stretches' shifts fit by chance: the median (by samples) of how
// loosely each of them but the tightest fits where its bounds lie; infinite for a pair
// with one shift.
double chanceLooseness(const std::vector<ShiftTrial>& trials, std::pair<size_t, size_t> run)
{
    std::vector<std::pair<double, double>> fits; // looseness, samples
    for (size_t i = run.first; i < run.second; ++i)
        fits.emplace_back(std::max(0.0, trials[i].looseness(trials[i].place())), double(trials[i].samples.size()));
    std::sort(fits.begin(), fits.end());
    double samples = 0;
    for (size_t i = 1; i < fits.size(); ++i)
        samples += fits[i].second;
    double counted = 0;
    for (size_t i = 1; i < fits.size(); ++i) {
        counted += fits[i].second;
        if (counted >= samples / 2)
            return fits[i].first;
    }
    return infinity;
}

void orderByPlace(std::vector<ShiftTrial>* trials, std::pair<size_t, size_t> run)
{
    std::sort(trials->begin() + std::ptrdiff_t(run.first), trials->begin() + std::ptrdiff_t(run.second),
              [](const ShiftTrial& x, const ShiftTrial& y) { return x.place() < y.place(); });
}

// The trials of each pair of stretches: runs in the list.
std::vector<std::pair<size_t, size_t>> stretchRuns(const std::vector<ShiftTrial>& trials)
{
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < trials.size();) {
        size_t end = i + 1;
        while (end < trials.size() && trials[end].stretches == trials[i].stretches)
            ++end;
        runs.emplace_back(i, end);
        i = end;
    }
    return runs;
}

// Of offsets (indices into `offsets`, in ascending order of the offsets), those that
// leave two stretches, one of a's and one of b's, together in time on a's time line when
// b's times are moved by them: elsewhere they lie apart and share no packet.
using Ascending = std::vector<size_t>;
std::pair<Ascending::const_iterator, Ascending::const_iterator> together(const Ascending& ascending,
                                                                         const std::vector<double>& offsets,
                                                                         const std::pair<double, double>& inA,
                                                                         const std::pair<double, double>& inB)
{
    const auto from = std::partition_point(ascending.cbegin(), ascending.cend(),
                                           [&](size_t k) { return inB.second + offsets[k] < inA.first; });
    const auto to = std::partition_point(from, ascending.cend(), [&](size_t k) { return !(inB.first + offsets[k] > inA.second); });
    return {from, to};
}

// The time a round of the sender takes, as the slower node sees it (0 when unknown).
double roundTime(const PacketTimes& a, const PacketTimes& b, quint32 sender)
{
    return std::max(a.timePerNumber(sender), b.timePerNumber(sender)) * double(numbersPerRound);
}

} // namespace

RoundMatch::RoundMatch(const PacketTimes& a, const PacketTimes& b)
    : RoundMatch(a, b, nullptr)
{
}

RoundMatch::RoundMatch(const PacketTimes& a, const PacketTimes& b, double givenOffset)
    : RoundMatch(a, b, &givenOffset)
{
}

RoundMatch::RoundMatch(const PacketTimes& a, const PacketTimes& b, const double* givenOffset)
{
    std::vector<ShiftTrial> trials;
    const std::vector<Span> spansOfA = senderSpans(a.packets());
    const std::vector<Span> spansOfB = senderSpans(b.packets());
    for (auto inA = spansOfA.begin(), inB = spansOfB.begin(); inA != spansOfA.end() && inB != spansOfB.end();) {
        if (inA->first->sender < inB->first->sender) {
            ++inA;
        } else if (inB->first->sender < inA->first->sender) {
            ++inB;
        } else {
            tryShifts(inA->first->sender, *inA, *inB, &trials);
            ++inA;
            ++inB;
        }
    }
    if (trials.empty())
        return;

    // The drift of the clocks: the slope of the shift that tells it most surely, whose
    // bounds lie closest to a line over the longest time (the right shift pairs packets
    // that took about the same time to travel; a wrong one pairs packets a round of their
    // sender apart, and no sender sends a round after round in just the same time, unless
    // it keeps a strict pace, when every shift slopes alike; and a few milliseconds of
    // packets, however close to a line, leave its slope open by the spread of their
    // transfer times over those milliseconds).
    double surest = infinity;
    size_t surestCount = 0;
    double earliest = infinity;
    double latest = -infinity;
    for (const ShiftTrial& trial : trials) {
        if (trial.samples.size() >= fewestForTrend) {
            const ShiftTrial::Fit fit = trial.fit();
            if (fit.slopeError < surest || (fit.slopeError == surest && trial.samples.size() > surestCount)) {
                surest = fit.slopeError;
                surestCount = trial.samples.size();
                drift = fit.slope;
            }
        }
        for (const Sample& sample : trial.samples) {
            earliest = std::min(earliest, sample.at);
            latest = std::max(latest, sample.at);
        }
    }
    referenceTime = earliest / 2 + latest / 2;
    for (ShiftTrial& trial : trials)
        trial.summarize(drift, referenceTime);

    // The offsets worth trying: where a shift's bounds begin to agree with it.
    std::vector<double> offsets;
    for (const ShiftTrial& trial : trials) {
        if (trial.lowerCount > 0)
            offsets.push_back(trial.top);
        if (trial.upperCount > 0)
            offsets.push_back(trial.bottom);
    }
    const auto runs = stretchRuns(trials);
    for (const auto& run : runs)
        orderByPlace(&trials, run);
    // A pair of stretches weighs as many packets as its best shift pairs, whichever shift
    // fits of those that pair at least half as many: shifts a round apart pair about as
    // many, and the wrong one must not win by a few packets more. A shift that pairs
    // fewer counts only where it tells a trend and fits tighter than the pair's shifts fit
    // by chance (chanceLooseness), and there weighs twice its own packets.
    // A pair of stretches whose shifts all lie half a round of the sender or more from an
    // offset is left out there (packets of one stretch paired by their numbers with
    // another's, which the sender sent rounds apart), and pays what a shift half a round
    // off would, never more.
    std::vector<PairMeasure> measures;
    for (const auto& run : runs) {
        double most = 0;
        for (size_t i = run.first; i < run.second; ++i)
            most = std::max(most, trials[i].packets());
        const quint32 sender = trials[run.first].stretches.sender;
        if (!roundTimes.contains(sender))
            roundTimes.insert(sender, roundTime(a, b, sender));
        const double round = roundTimes.value(sender);
        measures.push_back({most, round > 0 ? violationWeight * round / 2 : infinity,
                            round > 0 ? std::min(round / 2, chanceLooseness(trials, run)) : 0.0});
    }
    // The offset that the packets tell most surely. A pair of stretches tells for an
    // offset as many times over as it holds packets, each by the logarithm of how many
    // times tighter than chance its best shift's bounds fit it: chance is half a round of
    // the sender, what the bounds of a shift half a round off that agrees lie from the
    // offset. The right shift's bounds lie within the packets' transfer times, a wrong
    // shift's scatter as unevenly as the sender sent, so many packets that the right shift
    // holds tightly outweigh a few that only a wrong one pairs. A pair that fits looser
    // than chance tells against the offset, never more than one whose shifts all lie half
    // a round or more from it.
    // Two stretches share packets only where they lie together in time: at an offset that
    // puts them apart (stretches before and after a stretch in which both nodes were deaf,
    // or one that the other node did not trace), their numbers match only a round or more
    // apart, and the pair tells nothing there, for or against: a receiver hears a sender
    // before and after the sender's trace, so how many packets an offset leaves apart says
    // nothing about which offset is right.
    std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> runSpans;
    for (const auto& run : runs) {
        const Stretches& stretches = trials[run.first].stretches;
        runSpans.emplace_back(a.stretchSpan(stretches.sender, stretches.inA),
                              b.stretchSpan(stretches.sender, stretches.inB));
    }
    if (givenOffset)
        offsets.assign(1, *givenOffset);
    const auto tells = [&](size_t r, double offset) {
        const PairMeasure& measure = measures[r];
        const ShiftTrial& fitting = bestFitting(trials, runs[r], offset, measure);
        const double misfit = std::min(misfitOf(fitting, offset), measure.leftOut);
        const bool few = measure.pairsFew(fitting);
        const double chance = few ? measure.chance : measure.leftOut < infinity ? measure.leftOut / violationWeight : 0.0;
        const double voice = few ? fewestShare * fitting.packets() : measure.most;
        return voice * std::log((chance + tightestTelling) / (misfit + tightestTelling));
    };
    // Pair by pair, over the offsets that leave its stretches together in time (every one
    // where the sender's round is unknown).
    Ascending ascending(offsets.size());
    std::iota(ascending.begin(), ascending.end(), size_t(0));
    std::sort(ascending.begin(), ascending.end(), [&](size_t x, size_t y) { return offsets[x] < offsets[y]; });
    std::vector<double> evidence(offsets.size(), 0.0);
    for (size_t r = 0; r < runs.size(); ++r) {
        const auto telling = measures[r].leftOut < infinity
            ? together(ascending, offsets, runSpans[r].first, runSpans[r].second)
            : std::make_pair(ascending.cbegin(), ascending.cend());
        for (auto k = telling.first; k != telling.second; ++k)
            evidence[*k] += tells(r, offsets[*k]);
    }
    double mostEvidence = -infinity;
    for (size_t k = 0; k < offsets.size(); ++k) {
        if (evidence[k] > mostEvidence) {
            mostEvidence = evidence[k];
            lineOffset = offsets[k];
        }
    }
    lineKnown = true;
    for (const PairMeasure& measure : measures)
        sharedPackets += measure.most;
    // How badly the packets fit the line, every pair of stretches counted as it fits it,
    // those that the line puts apart in time too: a pair that needs stretches left out is
    // trusted no more for it.
    double misfit = 0;
    for (size_t r = 0; r < runs.size(); ++r)
        misfit += measures[r].most
            * std::min(misfitOf(bestFitting(trials, runs[r], lineOffset, measures[r]), lineOffset), measures[r].leftOut);
    lineMisfit = misfit / sharedPackets;
    for (size_t r = 0; r < runs.size(); ++r) {
        const quint32 sender = trials[runs[r].first].stretches.sender;
        // The shift that fits the line best; where it does not agree (a drift that the
        // bounds do not tell, a few strays), only when it lies much closer than a round
        // of the sender (a wrong shift lies about a round off).
        const ShiftTrial* chosen = &bestFitting(trials, runs[r], lineOffset, measures[r]);
        const double round = roundTimes.value(sender);
        if (!chosen->agrees(lineOffset) && round > 0 && chosen->distance(lineOffset) >= round / 4)
            continue;
        stretchShifts.emplace(chosen->stretches, chosen->shift);
    }
}

bool RoundMatch::shiftOf(const Stretches& stretches, qint32* shift) const
{
    const auto found = stretchShifts.find(stretches);
    if (found == stretchShifts.end())
        return false;
    *shift = found->second;
    return true;
}

std::vector<qint32> RoundMatch::shiftsOf(quint32 sender) const
{
    std::vector<qint32> found;
    const qint32 lowest = std::numeric_limits<qint32>::min();
    for (auto it = stretchShifts.lower_bound({sender, lowest, lowest}); it != stretchShifts.end() && it->first.sender == sender; ++it) {
        if (std::find(found.begin(), found.end(), it->second) == found.end())
            found.push_back(it->second);
    }
    return found;
}

std::vector<qint32> RoundMatch::shiftsOf(const PacketTimes::Packet& packet, bool fromA) const
{
    std::vector<qint32> found;
    const qint32 lowest = std::numeric_limits<qint32>::min();
    for (auto it = stretchShifts.lower_bound({packet.sender, fromA ? packet.stretch : lowest, lowest});
         it != stretchShifts.end() && it->first.sender == packet.sender && (!fromA || it->first.inA == packet.stretch);
         ++it) {
        if ((fromA || it->first.inB == packet.stretch) && std::find(found.begin(), found.end(), it->second) == found.end())
            found.push_back(it->second);
    }
    return found;
}

bool RoundMatch::pairs(const PacketTimes::Packet& a, const PacketTimes::Packet& b) const
{
    qint32 shift = 0;
    return a.sender == b.sender && shiftOf({a.sender, a.stretch, b.stretch}, &shift)
        && a.number - b.number == qint64(shift) * numbersPerRound && PacketTimes::canBeOnePacket(a, b) && fitsLine(a, b);
}

bool RoundMatch::fitsLine(const PacketTimes::Packet& a, const PacketTimes::Packet& b) const
{
    const double round = roundTimes.value(a.sender);
    if (!lineKnown || round <= 0)
        return true;
    const double offset = double(a.positiveTime) - double(b.positiveTime);
    return std::abs(offset - lineAt(double(b.positiveTime))) < round / 2;
}
