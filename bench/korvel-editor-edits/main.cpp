// Runs sessions of random edits, undos and redos on C and Ada sources, every
// checked step compared with a fresh document of the same text (tree, function
// index, verdict, error line, colours), and prints each failing session with
// its seed and its steps shrunk, then the counts of files, sessions, steps and
// comparisons. Without files it takes real sources and two generated ones
// (line comments only; block comments opened far from where they close).

#include "CtagsComparison.h"
#include "SourceEdits.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

using namespace sourceedits;

namespace {

QStringList defaultFiles()
{
    QStringList files = ctagscomparison::filesUnder({QStringLiteral(FIXTURES_DIR "/projects")},
                                                    {QStringLiteral("*.c"), QStringLiteral("*.adb")});
    QStringList runtime;
    for (const ctagscomparison::Corpus &corpus : ctagscomparison::defaultCorpora(ctagscomparison::fetchedCorpusFolder())) {
        if (corpus.name == QLatin1String("C examples"))
            files += corpus.files;
        else if (corpus.name == QLatin1String("GNAT runtime"))
            runtime = corpus.files.filter(QRegularExpression(QStringLiteral("/a-[a-z]+\\.adb$")));
    }
    // Every tenth of the runtime's bodies of Ada.* units.
    for (int i = 0; i < runtime.size(); i += 10)
        files.append(runtime.at(i));
    return files;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    int steps = 2000;
    int seeds = 1;
    bool listOnly = false;
    bool shrinkFailures = true;
    QStringList files;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--steps") && i + 1 < arguments.size())
            steps = arguments.at(++i).toInt();
        else if (arguments.at(i) == QLatin1String("--seeds") && i + 1 < arguments.size())
            seeds = arguments.at(++i).toInt();
        else if (arguments.at(i) == QLatin1String("--list"))
            listOnly = true;
        else if (arguments.at(i) == QLatin1String("--no-shrink"))
            shrinkFailures = false;
        else
            files.append(arguments.at(i));
    }
    QVector<Sample> samples;
    if (files.isEmpty()) {
        files = defaultFiles();
        samples = generatedSamples();
    }
    if (listOnly) {
        for (const Sample &sample : qAsConst(samples))
            std::printf("%s (generated)\n", qPrintable(sample.name));
        std::printf("%s\n", qPrintable(files.join(QLatin1Char('\n'))));
        return 0;
    }
    for (const QString &path : qAsConst(files)) {
        const Sample sample = Sample::read(path);
        if (!sample.name.isEmpty())
            samples.append(sample);
    }

    QElapsedTimer clock;
    clock.start();
    int sessions = 0;
    int failures = 0;
    long long stepsTaken = 0;
    long long comparisons = 0;
    int cFiles = 0;
    int adaFiles = 0;
    for (const Sample &sample : qAsConst(samples)) {
        ++(sample.isAda() ? adaFiles : cFiles);
        for (quint32 seed = 1; seed <= quint32(seeds); ++seed) {
            const Outcome outcome = run(sample, seed, steps, shrinkFailures);
            ++sessions;
            stepsTaken += outcome.steps;
            comparisons += outcome.comparisons;
            if (!outcome.difference.isEmpty()) {
                ++failures;
                std::printf("%s\n", qPrintable(outcome.report(sample, seed)));
            } else {
                std::printf("%s, seed %u: %d steps agreed\n", qPrintable(sample.name), seed, outcome.steps);
            }
            std::fflush(stdout);
        }
    }
    std::printf("%d C and %d Ada files, %d sessions of up to %d steps, %lld steps taken, %lld comparisons, "
                "%d sessions failed, %.0f s\n",
                cFiles, adaFiles, sessions, steps, stepsTaken, comparisons, failures, clock.elapsed() / 1000.0);
    return failures == 0 ? 0 : 1;
}
