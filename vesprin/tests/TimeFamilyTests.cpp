// The trace reader against traces whose true times are known: a few fixed members of
// every time family (the wide sweep is bench/vesprin-time-family), and the two rules
// that the families' expectations rest on.

#include "timetruth/FewestSetAside.h"
#include "timetruth/TimeFamilies.h"
#include "timetruth/TruthCheck.h"

#include <QPair>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(FewestSetAside::Verdict)

namespace {

// A member of one class made of events at the given true ticks.
FamilyMember memberAt(const CounterForm& form, const std::vector<quint64>& ticks,
                      MemberClass memberClass = MemberClass::Healthy)
{
    FamilyMember member{"by hand", 0, TruthTrace(form), memberClass, {}, {}, {}};
    for (quint64 tick : ticks) {
        TruthEvent event;
        event.param1 = 1;
        event.trueTicks = tick;
        event.counters = form.countersAt(tick);
        member.trace.events.push_back(event);
    }
    return member;
}

constexpr int membersPerFamily = 3;
constexpr int largestMember = 2000;

// Members that the time course once misread, beside the first of each family: a healthy
// idle stretch read early, a run of all-ones values that moved the events after it a
// period on, a broken high counter whose warning named a good event; and idle gaps of
// more than half the low counter's period that the high counter tells, the events beyond
// them held at the time before: after the 2nd of 20 events of 2 GHz counters under
// seconds and before the last 6 of 20 of 1 GHz counters under milliseconds, and in the
// middle, after the 10th of 20 at 100 MHz and after the 15th of 31 at 2 GHz (both in
// bursts of events a tick or two apart).
const struct {
    const char* family;
    quint64 seed;
} misreadOnce[] = {{"misread-idle-1ghz", 6},           {"misread-one-counter-idle-gap", 6},
                   {"misread-bursts-1mhz-all-ones", 5}, {"misread-32768hz-run-of-8", 5},
                   {"healthy-mixed", 5},              {"faulty-random-high", 4},
                   {"faulty-both-wrong", 13},         {"healthy-told-gap-at-start", 13},
                   {"healthy-told-gap-at-end", 64},   {"healthy-told-gap-in-middle", 39},
                   {"healthy-told-gap-in-middle", 115}};

// Members of a step class whose counters also read as one fewest set of events set aside,
// with every step one a healthy trace gives: the time course reads them so, not as the
// class says (it sets aside the event one lower and reads the next one on from the event
// before it, or the few instants after a jump back). Their rows are expected to fail.
bool readAsTheFewestSet(const FamilyMember& member)
{
    return (member.memberClass == MemberClass::HeldBack || member.memberClass == MemberClass::WarnedGap)
        && FewestSetAside(member.trace).verdict() == FewestSetAside::OneWay;
}

} // namespace

class TimeFamilyTests : public QObject
{
    Q_OBJECT

private slots:
    void plainRuleReadsTheCountersExamples_data();
    void plainRuleReadsTheCountersExamples();
    void fewestSetAsideFindsTheOneWay_data();
    void fewestSetAsideFindsTheOneWay();
    void membersReadAsTheirClassSays_data();
    void membersReadAsTheirClassSays();

private:
    QTemporaryDir folder;
};

// With one counter each decrease is one second (900, 100, 50 at 1 kHz lie at 0.9, 1.1
// and 2.05 s); a low counter below the time before moves on by one period of 2^32.
void TimeFamilyTests::plainRuleReadsTheCountersExamples_data()
{
    QTest::addColumn<bool>("oneCounter");
    QTest::addColumn<QVector<quint64>>("ticks");
    QTest::addColumn<QVector<quint64>>("nanoseconds");
    QTest::newRow("one counter") << true << QVector<quint64>{900, 1100, 2050}
                                 << QVector<quint64>{900000000, 1100000000, 2050000000};
    QTest::newRow("low counter at 1 GHz through 2^32")
        << false << QVector<quint64>{4000000000u, 4294967296ull + 100000000}
        << QVector<quint64>{4000000000u, 4394967296ull};
}

void TimeFamilyTests::plainRuleReadsTheCountersExamples()
{
    QFETCH(bool, oneCounter);
    QFETCH(QVector<quint64>, ticks);
    QFETCH(QVector<quint64>, nanoseconds);
    const CounterForm form = oneCounter ? CounterForm::oneCounter(1000) : CounterForm::freeRunning(1000000000, 0);
    const FamilyMember member = memberAt(form, std::vector<quint64>(ticks.begin(), ticks.end()));
    const std::vector<qint64> plain = member.trace.plainReadings(member.trace.records());
    for (int i = 0; i < ticks.size(); ++i) {
        QCOMPARE(member.trace.trueNanoseconds(i), nanoseconds[i]);
        QCOMPARE(form.nanoseconds(plain[i]), nanoseconds[i]);
    }
    const MemberOutcome outcome = TruthCheck(folder.path()).check(member);
    QVERIFY2(outcome.exact() && outcome.warningRight(), qPrintable(outcome.summary()));
}

// Ten events a millisecond apart on a free-running 1 MHz counter, the sixth with other
// counters.
void TimeFamilyTests::fewestSetAsideFindsTheOneWay_data()
{
    QTest::addColumn<quint32>("sixthLow");
    QTest::addColumn<FewestSetAside::Verdict>("verdict");
    QTest::addColumn<QVector<int>>("setAside");
    QTest::newRow("good") << 5000u << FewestSetAside::NothingShows << QVector<int>{};
    QTest::newRow("stuck at the event before") << 4000u << FewestSetAside::NothingShows << QVector<int>{};
    QTest::newRow("all ones") << 0xFFFFFFFFu << FewestSetAside::OneWay << QVector<int>{5};
    QTest::newRow("half a period on") << (5000u + (1u << 31)) << FewestSetAside::OneWay << QVector<int>{5};
    // Behind the fifth event, but after the fourth: the fifth may be the bad one.
    QTest::newRow("a tick back") << 3999u << FewestSetAside::Unclear << QVector<int>{};
}

void TimeFamilyTests::fewestSetAsideFindsTheOneWay()
{
    QFETCH(quint32, sixthLow);
    QFETCH(FewestSetAside::Verdict, verdict);
    QFETCH(QVector<int>, setAside);
    FamilyMember member = memberAt(CounterForm::freeRunning(1000000, 0),
                                   {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000});
    member.trace.events[5].counters.low = sixthLow;
    const FewestSetAside fewest(member.trace);
    QCOMPARE(fewest.verdict(), verdict);
    QCOMPARE(QVector<int>(fewest.elements().begin(), fewest.elements().end()), setAside);
}

// The first members of each family whose class says what they must read.
void TimeFamilyTests::membersReadAsTheirClassSays_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<quint64>("seed");
    QSet<QPair<QString, quint64>> rows;
    const auto addRow = [&rows](const QString& family, quint64 seed) {
        if (!rows.contains({family, seed}))
            QTest::addRow("%s/%llu", qPrintable(family), static_cast<unsigned long long>(seed)) << family << seed;
        rows.insert({family, seed});
    };
    for (const QString& family : TimeFamilies::names()) {
        int taken = 0;
        for (quint64 seed = 1; seed <= 40 && taken < membersPerFamily; ++seed) {
            if (TimeFamilies::draw(family, seed, largestMember).memberClass == MemberClass::Unclear)
                continue;
            addRow(family, seed);
            ++taken;
        }
    }
    for (const auto& member : misreadOnce)
        addRow(member.family, member.seed);
}

void TimeFamilyTests::membersReadAsTheirClassSays()
{
    QFETCH(QString, family);
    QFETCH(quint64, seed);
    const FamilyMember member = TimeFamilies::draw(family, seed, largestMember);
    const MemberOutcome outcome = TruthCheck(folder.path()).check(member);
    const QString report = member.description + ", class " + className(member.memberClass) + ": " + outcome.summary();
    QVERIFY2(!outcome.generatorFault, qPrintable(report));
    if (readAsTheFewestSet(member))
        QEXPECT_FAIL("", "the counters read as one fewest set aside, and the time course reads them so", Abort);
    QVERIFY2(outcome.exact() && outcome.warningRight(), qPrintable(report));
}

QTEST_MAIN(TimeFamilyTests)
#include "TimeFamilyTests.moc"
