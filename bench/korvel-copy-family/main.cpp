// The sweep of the Save Project As copy family (korvel/tests/workbench/
// CopyFamilyMember.h): many seeds, each member in a process of its own (a hang or
// a crash ends only its member), one line per member to an outcome file, and the
// counts; and two outcome files compared.
//   korvel-copy-family-bench [--seeds N] [--first S] [--jobs J] [--timeout SECONDS]
//                            [--user NAME] [--outcomes FILE] [--growing] [-- member options]
//   korvel-copy-family-bench --compare BEFORE AFTER
// --user runs every member as that user (root only; `useradd --system NAME`
// makes one), for whom unreadable folders and files are unreadable, as they are
// not for root. The member options (korvel_copy_family_member --help) go to
// every member; with --growing each member also holds a file that grows while
// it is copied, and is named "<seed>+growing". The exit code is 1 when a member
// was not right, or, comparing, when a member or an entry of a member right
// before is wrong after.
#include "CopyFamilyMember.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

using Outcome = CopyFamilyMember::Outcome;

struct Options
{
    quint64 first = 1;
    int seeds = 200;
    int jobs = 4;
    int timeoutSeconds = 180;
    QString user;
    QString outcomes = QStringLiteral("copy-family.outcomes");
    bool growing = false;
    QStringList memberOptions;
};

struct MemberRun
{
    quint64 seed = 0;
    QString name;
    QProcess process;
    QElapsedTimer clock;
};

std::unique_ptr<MemberRun> startMember(quint64 seed, const Options &options)
{
    auto run = std::make_unique<MemberRun>();
    run->seed = seed;
    run->name = options.growing ? QStringLiteral("%1+growing").arg(seed) : QString::number(seed);
    QStringList arguments{QStringLiteral("--seed"), QString::number(seed), QStringLiteral("--name"), run->name};
    if (options.growing)
        arguments << QStringLiteral("--growing");
    arguments << options.memberOptions;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    run->process.setProcessEnvironment(environment);
    run->process.setProcessChannelMode(QProcess::SeparateChannels);
    if (options.user.isEmpty()) {
        run->process.start(QStringLiteral(COPY_FAMILY_MEMBER), arguments);
    } else {
        run->process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), options.user,
                                                                  QStringLiteral("--"), QStringLiteral(COPY_FAMILY_MEMBER)}
                                                           + arguments);
    }
    run->clock.start();
    return run;
}

Outcome outcomeOf(MemberRun &run, bool timedOut)
{
    const QByteArray output = run.process.readAllStandardOutput();
    const int mark = output.lastIndexOf("outcome\t");
    Outcome outcome;
    if (!timedOut && mark >= 0)
        outcome = Outcome::parse(output.mid(mark + 8).split('\n').first());
    if (outcome.verdict.isEmpty()) {
        outcome.name = run.name;
        outcome.milliseconds = run.clock.elapsed();
        outcome.verdict = timedOut ? QStringLiteral("hung")
            : run.process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                                : QStringLiteral("broken");
        outcome.note = QString::fromLocal8Bit(run.process.readAllStandardError().right(400)).simplified();
    }
    return outcome;
}

// Counts of one outcome file: members by verdict, and the wrong ones by kind
// and by the form of the entries that differ.
struct Totals
{
    int members = 0;
    QMap<QString, int> verdicts;
    QMap<QString, int> kinds; // members with a difference of the kind
    QMap<QString, int> formsWrong; // members with a difference in an entry of the form
    QMap<QString, int> formsHeld; // members that hold the form

    void add(const Outcome &outcome)
    {
        ++members;
        ++verdicts[outcome.verdict];
        for (const QString &form : outcome.forms)
            ++formsHeld[form];
        for (const QString &kind : outcome.kinds())
            ++kinds[kind];
        QSet<QString> forms;
        for (const Outcome::Difference &difference : outcome.differences)
            forms.insert(difference.form);
        for (const QString &form : forms)
            ++formsWrong[form];
    }

    QStringList lines() const
    {
        QStringList out;
        QStringList verdictTexts;
        for (auto it = verdicts.constBegin(); it != verdicts.constEnd(); ++it)
            verdictTexts << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
        out << QStringLiteral("%1 members: %2").arg(members).arg(verdictTexts.join(QLatin1String(", ")));
        out << QStringLiteral("wrong by kind (members):");
        for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it)
            out << QStringLiteral("  %1 %2").arg(it.key(), -34).arg(it.value());
        out << QStringLiteral("by form (members wrong in an entry of the form / members holding it):");
        QStringList forms = formsHeld.keys();
        for (const QString &form : formsWrong.keys())
            if (!forms.contains(form))
                forms << form;
        forms.sort();
        for (const QString &form : forms)
            out << QStringLiteral("  %1 %2 / %3").arg(form, -34).arg(formsWrong.value(form)).arg(formsHeld.value(form));
        return out;
    }
};

int sweep(const Options &options)
{
    if (!options.user.isEmpty() && !::getpwnam(options.user.toLocal8Bit().constData())) {
        std::fprintf(stderr, "no user %s: make one with `useradd --system %s`\n", qPrintable(options.user),
                     qPrintable(options.user));
        return 2;
    }
    QFile file(options.outcomes);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(options.outcomes));
        return 2;
    }
    QTextStream out(stdout);
    QTextStream outcomes(&file);
    const QString user = options.user.isEmpty() ? QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name) : options.user;
    outcomes << "# korvel-copy-family-bench " << QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')) << '\n'
             << "# member program " << COPY_FAMILY_MEMBER << '\n'
             << "# user " << user << ", " << QDateTime::currentDateTime().toString(Qt::ISODate) << '\n';
    Totals totals;
    QList<std::shared_ptr<MemberRun>> running;
    quint64 next = options.first;
    const quint64 end = options.first + quint64(options.seeds);
    while (next < end || !running.isEmpty()) {
        while (running.size() < options.jobs && next < end)
            running << std::shared_ptr<MemberRun>(startMember(next++, options));
        for (auto it = running.begin(); it != running.end();) {
            MemberRun &run = **it;
            const bool ended = run.process.waitForFinished(20);
            const bool timedOut = !ended && run.clock.elapsed() > options.timeoutSeconds * 1000;
            if (!ended && !timedOut) {
                ++it;
                continue;
            }
            if (timedOut) {
                run.process.kill();
                run.process.waitForFinished();
            }
            const Outcome outcome = outcomeOf(run, timedOut);
            totals.add(outcome);
            outcomes << QString::fromUtf8(outcome.line()) << '\n';
            outcomes.flush();
            out << outcome.name << ": " << outcome.verdict;
            if (!outcome.right())
                out << " (" << outcome.kinds().join(QLatin1String(", ")) << ")";
            out << ", " << outcome.milliseconds << " ms\n" << Qt::flush;
            it = running.erase(it);
        }
    }
    const QStringList lines = totals.lines();
    for (const QString &line : lines) {
        out << line << '\n';
        outcomes << "# " << line << '\n';
    }
    out << "outcomes in " << options.outcomes << '\n';
    return totals.verdicts.value(QStringLiteral("right")) == totals.members ? 0 : 1;
}

QMap<QString, Outcome> readOutcomes(const QString &path, bool *ok)
{
    QMap<QString, Outcome> read;
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    while (*ok && !file.atEnd()) {
        const QByteArray line = file.readLine().chopped(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const Outcome outcome = Outcome::parse(line);
        if (!outcome.verdict.isEmpty())
            read.insert(outcome.name, outcome);
    }
    return read;
}

// What a member got wrong, by entry: the paths that differ, and the kinds of
// the differences of the whole copy; the verdict of a member that did not end.
QSet<QString> wrongEntries(const Outcome &outcome)
{
    QSet<QString> wrong;
    if (outcome.verdict != QLatin1String("right") && outcome.verdict != QLatin1String("wrong"))
        wrong.insert(outcome.verdict);
    for (const Outcome::Difference &difference : outcome.differences)
        wrong.insert(difference.path.isEmpty() ? difference.kind : QString::fromUtf8(CopyComparison::shown(difference.path)));
    return wrong;
}

// A member is a regression when it was right before and is not after, or when
// an entry it copied right before is wrong after (so that the members the build
// before got wrong in some entries still guard the others); mended when it was
// not right before and is after.
int compare(const QString &beforePath, const QString &afterPath)
{
    bool readBefore = false;
    bool readAfter = false;
    const QMap<QString, Outcome> before = readOutcomes(beforePath, &readBefore);
    const QMap<QString, Outcome> after = readOutcomes(afterPath, &readAfter);
    if (!readBefore || !readAfter) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(readBefore ? afterPath : beforePath));
        return 2;
    }
    QTextStream out(stdout);
    int regressions = 0;
    int mended = 0;
    int better = 0;
    int same = 0;
    int matched = 0;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const auto then = before.constFind(it.key());
        if (then == before.constEnd())
            continue;
        ++matched;
        const Outcome &now = it.value();
        const QSet<QString> wrongBefore = wrongEntries(*then);
        const QSet<QString> wrongAfter = wrongEntries(now);
        const QSet<QString> newlyWrong = QSet<QString>(wrongAfter).subtract(wrongBefore);
        if (!newlyWrong.isEmpty()) {
            ++regressions;
            QStringList entries = newlyWrong.values();
            entries.sort();
            out << "REGRESSION " << now.name << ": newly wrong " << entries.join(QLatin1String(", ")) << '\n';
            for (const Outcome::Difference &difference : now.differences) {
                const QString entry = difference.path.isEmpty() ? difference.kind
                                                                : QString::fromUtf8(CopyComparison::shown(difference.path));
                if (newlyWrong.contains(entry))
                    out << "    " << difference.kind << '@' << difference.form << ' ' << entry << ": "
                        << difference.detail.left(300) << '\n';
            }
        } else if (!then->right() && now.right()) {
            ++mended;
        } else if (wrongAfter != wrongBefore) {
            ++better;
        } else {
            ++same;
        }
    }
    out << matched << " members in both: " << regressions << " regressions (an entry or member right before, wrong after), "
        << mended << " mended, " << better << " with fewer wrong entries, " << same << " unchanged; "
        << before.size() - matched << " only before, " << after.size() - matched << " only after\n";
    return regressions == 0 ? 0 : 1;
}

bool parseOptions(const QStringList &arguments, Options *options, QString *error)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        if (option == QLatin1String("--")) {
            options->memberOptions = arguments.mid(i + 1);
            return true;
        }
        if (option == QLatin1String("--growing")) {
            options->growing = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            *error = option + QLatin1String(" wants a value");
            return false;
        }
        const QString value = arguments.at(++i);
        bool ok = true;
        if (option == QLatin1String("--seeds"))
            options->seeds = value.toInt(&ok);
        else if (option == QLatin1String("--first"))
            options->first = value.toULongLong(&ok);
        else if (option == QLatin1String("--jobs"))
            options->jobs = qMax(1, value.toInt(&ok));
        else if (option == QLatin1String("--timeout"))
            options->timeoutSeconds = value.toInt(&ok);
        else if (option == QLatin1String("--user"))
            options->user = value;
        else if (option == QLatin1String("--outcomes"))
            options->outcomes = value;
        else {
            *error = QLatin1String("unknown option ") + option;
            return false;
        }
        if (!ok) {
            *error = option + QLatin1String(" cannot take ") + value;
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--compare")) {
        if (arguments.size() != 3) {
            std::fprintf(stderr, "usage: %s --compare BEFORE AFTER\n", argv[0]);
            return 2;
        }
        return compare(arguments.at(1), arguments.at(2));
    }
    Options options;
    QString error;
    if (!parseOptions(arguments, &options, &error)) {
        std::fprintf(stderr,
                     "%s\nusage: %s [--seeds N] [--first S] [--jobs J] [--timeout SECONDS] [--user NAME]\n"
                     "          [--outcomes FILE] [--growing] [-- member options]\n"
                     "       %s --compare BEFORE AFTER\n",
                     qPrintable(error), argv[0], argv[0]);
        return 2;
    }
    return sweep(options);
}
