/*
 * Writes a generated member to a trace file, reads the file back through Node, and compares the
 * time of each record with the one its class allows. The expectation comes first, from the
 * member's true ticks and the plain rule alone, so nothing the reader returns can influence it.
 * Expected and read records are matched by index, so TruthTrace::records() must give them in the
 * reader's order. Every check of an instance writes the same path, so checks that share a folder
 * must not run at once.
 */
#include "timetruth/TruthCheck.h"

#include "model/Node.h"

#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>

bool MemberOutcome::warningRight() const
{
    // A warning of 0 needs no case of its own: where none is expected the list holds 0, which the
    // search finds. An empty list leaves the line open, so whatever was read passes.
    return !warningChecked() || std::find(warningLines.begin(), warningLines.end(), warningLine) != warningLines.end();
}

QString MemberOutcome::summary() const
{
    if (!refusal.isEmpty())
        return "refused: " + refusal;
    QString text = QString("%1 of %2 records wrong").arg(wrong).arg(checked);
    if (firstWrong >= 0)
        text += QString(", the first at line %1 by %2 ns").arg(firstWrongLine).arg(firstWrongBy);
    if (!recordsAsExpected)
        text += QString(", %1 records read").arg(records);
    if (!warningRight()) {
        QStringList lines;
        for (int line : warningLines)
            lines << QString::number(line);
        text += QString(", warning at line %1 (expected %2)").arg(warningLine).arg(lines.join(" or "));
    }
    if (generatorFault)
        text += ", generator fault";
    return text;
}

TruthCheck::TruthCheck(const QString& folder)
    : path(folder + "/member.trace")
    , tables(TraceTables::builtIn())
{
}

bool TruthCheck::write(const FamilyMember& member, const QString& path)
{
    // QSaveFile puts the content in place only at commit(), so a failed write leaves the file of
    // the previous check as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(member.trace.document()) >= 0 && file.commit();
}

namespace {

// The ns each record must read as (-1 for none) and the warning line, by the class.
struct Expectation {
    std::vector<qint64> ns;
    std::vector<int> warningLines{0};
    bool generatorFault = false;
};

// A member whose counters step at one event: the events before it read true, the events
// from it on their true time less the step's shift; the warning names the step's line.
// The plain rule must read the events before it true, and read a gap as the member does.
Expectation expectStep(const FamilyMember& member, const std::vector<TruthRecord>& records)
{
    const TruthTrace& trace = member.trace;
    const CounterForm& form = trace.form;
    Expectation expected;
    expected.warningLines = {TruthTrace::lineOf(member.stepElement)};
    // The plain rule runs over all records here, since this kind of member has a step in its
    // counters and not a run of events to leave out.
    const std::vector<qint64> plain = trace.plainReadings(records);
    for (size_t r = 0; r < records.size(); ++r) {
        const int element = records[r].element;
        const bool after = element >= member.stepElement;
        const qint64 reading = form.readingOf(trace.events[element].trueTicks) - (after ? member.stepShift : 0);
        // From the step on, only a WarnedGap must agree with the plain rule. A HeldBack member is
        // compared just before its step, as its later readings are meant to differ from that rule.
        if ((!after || member.memberClass == MemberClass::WarnedGap) && plain[r] != reading)
            expected.generatorFault = true;
        expected.ns.push_back(static_cast<qint64>(form.nanoseconds(reading)));
    }
    return expected;
}

Expectation expect(const FamilyMember& member, const std::vector<TruthRecord>& records)
{
    if (member.memberClass == MemberClass::HeldBack || member.memberClass == MemberClass::WarnedGap)
        return expectStep(member, records);
    const TruthTrace& trace = member.trace;
    const CounterForm& form = trace.form;
    Expectation expected;
    // Records that stay at -1 are skipped by check(). Here these are the records of bad events,
    // which have no time they must read as.
    expected.ns.assign(records.size(), -1);
    if (member.memberClass == MemberClass::Plain) {
        const std::vector<qint64> plain = trace.plainReadings(records);
        // Bad events get an expected time too in this class, so every record is compared.
        for (size_t r = 0; r < records.size(); ++r)
            expected.ns[r] = static_cast<qint64>(form.nanoseconds(plain[r]));
        return expected;
    }
    // The good events read true; the plain rule must read them so once the bad ones
    // are left out, or the generator drew what it should not.
    std::vector<TruthRecord> good;
    // The plain rule carries its added periods from record to record, so bad events must be taken
    // out before it runs: one value that is too high would shift all later ones. This index leads
    // each good record back to its place in the full list.
    std::vector<size_t> goodIndex;
    for (size_t r = 0; r < records.size(); ++r) {
        if (!trace.events[records[r].element].bad) {
            good.push_back(records[r]);
            goodIndex.push_back(r);
        }
    }
    const std::vector<qint64> plain = trace.plainReadings(good);
    for (size_t g = 0; g < good.size(); ++g) {
        const qint64 truth = form.readingOf(trace.events[good[g].element].trueTicks);
        if (plain[g] != truth)
            expected.generatorFault = true;
        expected.ns[goodIndex[g]] = static_cast<qint64>(form.nanoseconds(truth));
    }
    if (member.memberClass == MemberClass::SetAside) {
        expected.warningLines = {TruthTrace::lineOf(member.setAside.front())};
        if (member.setAside.front() != member.badElements.front())
            expected.warningLines.push_back(TruthTrace::lineOf(member.badElements.front()));
    } else if (member.memberClass == MemberClass::Unclear) {
        // An empty list, unlike one holding 0, makes warningChecked() false.
        expected.warningLines.clear();
    }
    return expected;
}

} // namespace

MemberOutcome TruthCheck::check(const FamilyMember& member) const
{
    MemberOutcome outcome;
    const std::vector<TruthRecord> records = member.trace.records();
    const Expectation expected = expect(member, records);
    outcome.warningLines = expected.warningLines;
    outcome.generatorFault = expected.generatorFault;
    if (!write(member, path)) {
        outcome.refusal = "cannot write " + path;
        return outcome;
    }
    std::unique_ptr<Node> node;
    try {
        // The reader refuses a file by throwing a QString, which becomes the outcome's refusal; an
        // exception of another type would leave check().
        node = std::make_unique<Node>(path, nullptr, FROM_TRACER, tables);
    } catch (const QString& message) {
        outcome.refusal = message;
        return outcome;
    }
    outcome.records = node->eventCount();
    outcome.recordsAsExpected = outcome.records == static_cast<int>(records.size());
    outcome.warningLine = node->timeJumpLine;
    // One tick in ns, rounded up: 30518 at 32768 Hz. At 1 GHz a tick is 1 ns, and the floor of 2
    // below leaves room for rounding.
    const qint64 tick = static_cast<qint64>(std::ceil(1e9 / static_cast<double>(member.trace.form.tickHz())));
    const qint64 tolerance = std::max<qint64>(2, tick);
    // When the counts differ, the records both sides have are still compared, so the outcome can
    // tell where the reading first went wrong.
    const int compared = std::min(outcome.records, static_cast<int>(records.size()));
    for (int r = 0; r < compared; ++r) {
        if (expected.ns[r] < 0)
            continue;
        ++outcome.checked;
        // The unsigned difference wraps and the cast makes it signed again: 5 read for 8 expected
        // gives -3.
        const qint64 off = static_cast<qint64>(node->events.at(r).ts - static_cast<quint64>(expected.ns[r]));
        if (std::llabs(off) <= tolerance)
            continue;
        if (outcome.wrong++ == 0) {
            outcome.firstWrong = r;
            outcome.firstWrongLine = TruthTrace::lineOf(records[r].element);
            outcome.firstWrongBy = off;
        }
    }
    return outcome;
}
