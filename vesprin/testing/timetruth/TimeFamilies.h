#pragma once

#include "timetruth/TruthTrace.h"

#include <QString>
#include <QStringList>

#include <vector>

// What a member of a family must read as.
enum class MemberClass {
    Healthy,  // no bad value: every event at its true time, no warning
    SetAside, // one fewest set of events whose setting aside removes every step no
              // healthy trace gives, all of them bad, and the good events read true
              // without them: so they must read, with the warning at the set's first line
    Plain,    // bad values that show no such step: every event as the plain rule reads
              // it, no warning
    Unclear,  // several fewest sets, or one that holds good events or moves them, or a step
              // of half a period or more that a high counter tells, which reads as an idle
              // gap as well as bad values: counted only
    HeldBack,  // the high counter one lower from one event on, the low counter running on:
               // that event at the time of the one before, the events after at the
               // counters' spacing from it, the warning at its line
    WarnedGap, // a free-running counter set back by less than half a period at one event:
               // read as a gap of a period less the jump, the warning at its line
};
QString className(MemberClass memberClass);

struct FamilyMember {
    QString family;
    quint64 seed = 0;
    TruthTrace trace;
    MemberClass memberClass = MemberClass::Healthy;
    std::vector<int> badElements; // ascending
    std::vector<int> setAside;    // the one fewest set of a SetAside member, ascending
    QString description;          // counter form, step shape, size and the bad run
    int stepElement = -1;         // where the counters of a HeldBack or WarnedGap member step
    qint64 stepShift = 0;         // ticks the events from the step on read before their true time
};

// The families of one-node traces whose true times are known: healthy traces of every
// counter form and step shape (among them two counters whose high counter tells an idle
// gap of 3 to 30 s, longer than half the low counter's period, after the first 1 to 8
// events, before the last 1 to 8 or in the middle), traces with a run of bad counter
// values, and the shapes that the time course was found to misread. A family and a seed
// give one member.
class TimeFamilies
{
public:
    static QStringList names();
    static bool contains(const QString& family) { return names().contains(family); }
    // The member of the family for the seed, of at most `largestTrace` events (10 at
    // least).
    static FamilyMember draw(const QString& family, quint64 seed, int largestTrace = 100000);
};
