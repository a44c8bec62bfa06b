#include "packettruth/ViewOutcome.h"

#include "packettruth/MemberSurvey.h"
#include "packettruth/PacketSystem.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <map>

ViewOutcome ViewOutcome::of(const QString& member, const PacketSystem& system, int view, const ViewSurvey& survey)
{
    ViewOutcome outcome;
    outcome.member = member;
    outcome.family = system.family;
    outcome.view = view;
    QStringList ids;
    for (int node : survey.view)
        ids << QString::number(system.nodes[node].id);
    outcome.nodes = ids.join(',');
    outcome.right = survey.right();
    outcome.off = survey.placement.offCount();
    outcome.worstMs = survey.placement.worstOffNs() / 1e6;
    outcome.wrongArrows = survey.arrows.wrongArrows();
    outcome.missingArrows = survey.arrows.missingArrows();
    outcome.ownTimesWrong = survey.placement.ownTimesWrongCount();
    outcome.unrelated = static_cast<int>(survey.view.size()) - survey.placement.relatedCount();
    const ArrowCausality::Counts& causality = survey.causality;
    outcome.causal = causality.right();
    outcome.backwards = causality.backwards;
    outcome.tooLong = causality.tooLong;
    outcome.twoPackets = causality.twoPackets;
    outcome.skipping = causality.skipping;
    outcome.missingHops = causality.missing;
    outcome.joining = survey.arrows.wrongPacket + survey.arrows.offView;
    outcome.passing = survey.arrows.otherSamePacket;
    outcome.missingUntimed = survey.arrows.missingUntimed;
    return outcome;
}

QString ViewOutcome::line() const
{
    return QStringList{member,
                       family,
                       QString::number(view),
                       nodes,
                       right ? "right" : "WRONG",
                       QString("off %1").arg(off),
                       QString("worst-ms %1").arg(worstMs, 0, 'f', 3),
                       QString("wrong-arrows %1").arg(wrongArrows),
                       QString("missing-arrows %1").arg(missingArrows),
                       QString("own-times-wrong %1").arg(ownTimesWrong),
                       QString("unrelated %1").arg(unrelated),
                       causal ? "causal" : "ACAUSAL",
                       QString("backwards %1").arg(backwards),
                       QString("too-long %1").arg(tooLong),
                       QString("two-packets %1").arg(twoPackets),
                       QString("skipping %1").arg(skipping),
                       QString("missing-hops %1").arg(missingHops),
                       QString("joining %1").arg(joining),
                       QString("passing %1").arg(passing),
                       QString("missing-untimed %1").arg(missingUntimed)}
        .join('\t');
}

bool ViewOutcome::parse(const QString& line, ViewOutcome* outcome)
{
    const QStringList fields = line.split('\t');
    if ((fields.size() != 11 && fields.size() != 17 && fields.size() != 20) || (fields[4] != "right" && fields[4] != "WRONG"))
        return false;
    const auto number = [&fields](int index, const char* name, bool* ok) {
        const QString field = fields[index];
        *ok = *ok && field.startsWith(QString(name) + ' ');
        return field.mid(static_cast<int>(qstrlen(name)) + 1);
    };
    bool ok = true;
    bool converted = false;
    outcome->member = fields[0];
    outcome->family = fields[1];
    outcome->view = fields[2].toInt(&converted);
    ok = ok && converted;
    outcome->nodes = fields[3];
    outcome->right = fields[4] == "right";
    const auto integer = [&](int index, const char* name) {
        const qint64 value = number(index, name, &ok).toLongLong(&converted);
        ok = ok && converted;
        return value;
    };
    outcome->off = static_cast<int>(integer(5, "off"));
    outcome->worstMs = number(6, "worst-ms", &ok).toDouble(&converted);
    ok = ok && converted;
    outcome->wrongArrows = integer(7, "wrong-arrows");
    outcome->missingArrows = integer(8, "missing-arrows");
    outcome->ownTimesWrong = static_cast<int>(integer(9, "own-times-wrong"));
    outcome->unrelated = static_cast<int>(integer(10, "unrelated"));
    if (fields.size() >= 17) {
        ok = ok && (fields[11] == "causal" || fields[11] == "ACAUSAL");
        outcome->causal = fields[11] == "causal";
        outcome->backwards = integer(12, "backwards");
        outcome->tooLong = integer(13, "too-long");
        outcome->twoPackets = integer(14, "two-packets");
        outcome->skipping = integer(15, "skipping");
        outcome->missingHops = integer(16, "missing-hops");
    }
    if (fields.size() == 20) {
        outcome->joining = integer(17, "joining");
        outcome->passing = integer(18, "passing");
        outcome->missingUntimed = integer(19, "missing-untimed");
    }
    return ok;
}

QString ViewOutcome::brief() const
{
    if (right)
        return "right";
    QStringList wrong;
    if (off > 0)
        wrong << QString("%1 nodes off (worst %2 ms)").arg(off).arg(worstMs, 0, 'f', 3);
    if (ownTimesWrong > 0)
        wrong << QString("%1 nodes' own times wrong").arg(ownTimesWrong);
    if (wrongArrows > 0)
        wrong << QString("%1 wrong arrows").arg(wrongArrows);
    if (missingArrows > 0)
        wrong << QString("%1 missing arrows").arg(missingArrows);
    return wrong.join(", ");
}

QString ViewOutcome::causalityBrief() const
{
    if (causal)
        return "causal";
    QStringList wrong;
    const std::pair<qint64, const char*> counts[] = {{backwards, "backwards"},
                                                     {tooLong, "too long"},
                                                     {twoPackets, "joining two packets"},
                                                     {skipping, "skipping a viewed hop"},
                                                     {missingHops, "next hops without their arrow"}};
    for (const auto& [count, what] : counts) {
        if (count > 0)
            wrong << QString("%1 %2").arg(count).arg(what);
    }
    return wrong.join(", ");
}

bool OutcomeComparison::read(const QString& path, std::vector<ViewOutcome>* outcomes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QString("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        ++lineNumber;
        if (line.isEmpty())
            continue;
        ViewOutcome outcome;
        if (!ViewOutcome::parse(line, &outcome)) {
            *error = QString("%1:%2: not a line of an outcome file").arg(path).arg(lineNumber);
            return false;
        }
        outcomes->push_back(outcome);
    }
    return true;
}

namespace {

struct Counts {
    int bothRight = 0;
    int bothWrong = 0;
    int rightToWrong = 0;
    int wrongToRight = 0;
    int onlyFirst = 0;
    int onlySecond = 0;

    void add(bool inFirst, bool rightFirst, bool inSecond, bool rightSecond)
    {
        if (!inSecond)
            ++onlyFirst;
        else if (!inFirst)
            ++onlySecond;
        else if (rightFirst && rightSecond)
            ++bothRight;
        else if (!rightFirst && !rightSecond)
            ++bothWrong;
        else
            ++(rightFirst ? rightToWrong : wrongToRight);
    }
    QString text(const char* right, const char* wrong, const char* what) const
    {
        return QString("%1: %2 %8 in both, %3 %9 in both, %4 %8 in the first and %9 in the second, %5 "
                       "%9 in the first and %8 in the second, %6 only in the first, %7 only in the second\n")
            .arg(what)
            .arg(bothRight)
            .arg(bothWrong)
            .arg(rightToWrong)
            .arg(wrongToRight)
            .arg(onlyFirst)
            .arg(onlySecond)
            .arg(right, wrong);
    }
};

// A member's views by number.
struct MemberViews {
    QString family;
    std::map<int, const ViewOutcome*> views;
    bool all(bool (*good)(const ViewOutcome&)) const
    {
        for (const auto& view : views) {
            if (!good(*view.second))
                return false;
        }
        return true;
    }
};

std::map<QString, MemberViews> byMember(const std::vector<ViewOutcome>& outcomes)
{
    std::map<QString, MemberViews> members;
    for (const ViewOutcome& outcome : outcomes) {
        members[outcome.member].family = outcome.family;
        members[outcome.member].views[outcome.view] = &outcome;
    }
    return members;
}

// One way of judging a view: against the truth, or against its own arrows.
struct Judgement {
    const char* right;   // "right", "causal"
    const char* wrong;   // "wrong", "not causal"
    bool (*good)(const ViewOutcome&);
    QString (*brief)(const ViewOutcome&);
};

// Prints the members and views good in the first and not in the second, and the counts;
// returns the number of such views.
int compareBy(const Judgement& judgement, const std::map<QString, MemberViews>& first,
              const std::map<QString, MemberViews>& second, QTextStream& out)
{
    Counts views;
    Counts members;
    QStringList worse;
    QStringList worseViews;
    for (const auto& [name, was] : first) {
        const auto now = second.find(name);
        const bool present = now != second.end();
        const bool wasGood = was.all(judgement.good);
        members.add(true, wasGood, present, present && now->second.all(judgement.good));
        for (const auto& [number, view] : was.views) {
            const ViewOutcome* later = present && now->second.views.count(number) ? now->second.views.at(number) : nullptr;
            views.add(true, judgement.good(*view), later != nullptr, later && judgement.good(*later));
            if (judgement.good(*view) && later && !judgement.good(*later))
                worseViews << QString("  %1 [%2] view %3 (nodes %4): %5")
                                  .arg(name, was.family)
                                  .arg(number)
                                  .arg(later->nodes, judgement.brief(*later));
        }
        if (present && wasGood && !now->second.all(judgement.good))
            worse << QString("  %1 [%2]").arg(name, was.family);
    }
    for (const auto& [name, now] : second) {
        if (first.count(name) == 0) {
            members.add(false, false, true, now.all(judgement.good));
            for (std::size_t i = 0; i < now.views.size(); ++i)
                views.add(false, false, true, false);
        }
    }
    out << QString("Members %1 in the first and %2 in the second (%3):\n").arg(judgement.right, judgement.wrong).arg(worse.size());
    for (const QString& line : worse)
        out << line << "\n";
    out << QString("Views %1 in the first and %2 in the second (%3):\n").arg(judgement.right, judgement.wrong).arg(worseViews.size());
    for (const QString& line : worseViews)
        out << line << "\n";
    out << members.text(judgement.right, judgement.wrong, "members") << views.text(judgement.right, judgement.wrong, "views");
    return views.rightToWrong;
}

} // namespace

int OutcomeComparison::compare(const std::vector<ViewOutcome>& before, const std::vector<ViewOutcome>& after, QTextStream& out)
{
    const std::map<QString, MemberViews> first = byMember(before);
    const std::map<QString, MemberViews> second = byMember(after);
    const Judgement truth{"right", "wrong", [](const ViewOutcome& o) { return o.right; },
                          [](const ViewOutcome& o) { return o.brief(); }};
    const Judgement arrows{"causal", "not causal", [](const ViewOutcome& o) { return o.causal; },
                           [](const ViewOutcome& o) { return o.causalityBrief(); }};
    out << "Against the truth:\n";
    const int worseAgainstTruth = compareBy(truth, first, second, out);
    out << "Against the views' own arrows:\n";
    return worseAgainstTruth + compareBy(arrows, first, second, out);
}

int OutcomeComparison::compareFiles(const QString& before, const QString& after, QTextStream& out)
{
    std::vector<ViewOutcome> first;
    std::vector<ViewOutcome> second;
    QString error;
    if (!read(before, &first, &error) || !read(after, &second, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    return compare(first, second, out) > 0 ? 1 : 0;
}

bool OutcomeComparison::write(const QString& path, const std::vector<ViewOutcome>& outcomes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (const ViewOutcome& outcome : outcomes)
        file.write((outcome.line() + "\n").toUtf8());
    return file.commit();
}
