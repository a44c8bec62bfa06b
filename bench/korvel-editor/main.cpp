// Measures the source parsing core: full scan and parse of generated C and Ada
// files of 10,000, 50,000 and 200,000 lines (and of any files given on the
// command line), the first one of the process (in fresh memory) and the
// median of five more, the time of a one-character edit with its re-parse at
// the top, the middle and the end of each file, and the memory the analysis
// holds. Where ctags is installed, the best and the median of five runs of
// it on the same file are shown beside.
//
// With --corpora [folder] it compares, instead, the definitions found in the
// real sources of this machine with ctags' (recall and precision per corpus,
// the misses and extras by cause) and the speed of both on the files that
// parse to their end. The folder holds the Debian sources that
// fetch-corpus.sh fetches (default $KORVEL_CORPUS_DIR or /var/tmp/korvel-corpus).

#include "CtagsComparison.h"
#include "editor/SourceAnalysis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

QString generatedC(int lines)
{
    QString text;
    text.reserve(lines * 28);
    for (int index = 0; index * 13 < lines; ++index) {
        text += QStringLiteral(
                    "/* Handler %1 */\n"
                    "#define LIMIT_%1 %1\n"
                    "static int handler_%1(struct packet *p, int n)\n"
                    "{\n"
                    "    int i, sum = 0;\n"
                    "    for (i = 0; i < n; i++) {\n"
                    "        if (p[i].kind == LIMIT_%1) sum += check(p[i].value, \"x;y\");\n"
                    "        else send(hub_%1, &p[i]);\n"
                    "    }\n"
                    "    switch (sum) { case 1: log_it(sum); break; default: ; }\n"
                    "    return sum;\n"
                    "}\n\n")
                    .arg(index);
    }
    return text;
}

QString generatedAda(int lines)
{
    QString text = QStringLiteral("with Ada.Text_IO;\npackage body Handlers is\n");
    for (int index = 0; index * 10 < lines; ++index) {
        text += QStringLiteral(
                    "   -- Handler %1\n"
                    "   procedure Handler_%1 (P : in Integer) is\n"
                    "      Sum : Integer := 0;\n"
                    "   begin\n"
                    "      for I in 1 .. 10 loop\n"
                    "         if P then Sum := Sum; else Hub.Send (P); end if;\n"
                    "      end loop;\n"
                    "      Log.Put (Sum);\n"
                    "   end Handler_%1;\n\n")
                    .arg(index);
    }
    return text + QStringLiteral("end Handlers;\n");
}

long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

struct NodeCount
{
    long tokens = 0;
    long rules = 0;
};

NodeCount countNodes(ParseNodeList &list)
{
    NodeCount count;
    ParseNode *node = list.head()->next;
    while (node != list.tail()) {
        if (!node->isTerminal()) {
            ++count.rules;
            node = static_cast<ParseNoneTerminal *>(node)->firstChild;
            continue;
        }
        ++count.tokens;
        while (!node->next && node->parent)
            node = node->parent;
        node = node->next;
    }
    return count;
}

// The CPU time this process has used so far, in seconds.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The best and the median of five runs of ctags on the file, wall clock
// and CPU apart.
struct CtagsRuns
{
    ctagscomparison::Timing best;
    ctagscomparison::Timing median;
};

CtagsRuns ctagsRuns(const QString &path)
{
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int run = 0; run < 5; ++run) {
        const ctagscomparison::Timing t = ctagscomparison::ctagsTiming({path}, SourceAnalysis::isAdaFile(path));
        if (t.wall < 0)
            return {t, t};
        walls.push_back(t.wall);
        cpus.push_back(t.cpu);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {{walls.front(), cpus.front()}, {walls[walls.size() / 2], cpus[cpus.size() / 2]}};
}

// The median wall-clock seconds of five more full scans and parses of the
// text, each by a new analysis: these re-use the memory that the ones
// before freed, where the first parse of a process takes fresh memory.
double medianRepeatedParse(const QString &text, bool ada)
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        SourceAnalysis analysis(ada ? QStringLiteral("bench.adb") : QStringLiteral("bench.c"));
        QElapsedTimer timer;
        timer.start();
        analysis.edit(0, 0, text);
        analysis.parse();
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Median time in milliseconds of inserting one character at `position` and
// parsing again; the character is taken out again between the runs, untimed.
double oneCharacterEdit(SourceAnalysis &analysis, int position)
{
    std::vector<double> times;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer timer;
        timer.start();
        analysis.edit(position, 0, QStringLiteral("x"));
        analysis.parse();
        times.push_back(timer.nsecsElapsed() / 1e6);
        analysis.edit(position, 1, QString());
        analysis.parse();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A position inside a function body near the given fraction of a generated
// text; in other files simply that fraction of the text.
int editPosition(const QString &text, double fraction, bool ada)
{
    const int from = int(text.size() * fraction);
    const QString marker = ada ? QStringLiteral("Sum := Sum") : QStringLiteral("sum += check");
    int at = text.indexOf(marker, from);
    if (at < 0)
        at = text.lastIndexOf(marker);
    return at < 0 ? from : at + 1;
}

// `bytes` is the size of the file (UTF-8), which rates are given in.
void measure(const QString &name, const QString &text, qint64 bytes, bool ada, const QString &pathForCtags)
{
    SourceAnalysis analysis(ada ? QStringLiteral("bench.adb") : QStringLiteral("bench.c"));
    int functions = 0;
    QObject::connect(analysis.parser(), &FlowParser::functionAdded, [&functions] { ++functions; });

    const double cpuBefore = processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    analysis.edit(0, 0, text);
    const double scanSeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    const bool accepted = analysis.parse();
    const double parseSeconds = timer.nsecsElapsed() / 1e9;
    const double cpuSeconds = processCpuSeconds() - cpuBefore;
    const NodeCount nodes = countNodes(analysis.nodes());
    const double nodeBytes =
        double(nodes.tokens) * sizeof(ParseTerminal) + double(nodes.rules) * sizeof(ParseNoneTerminal);
    const int lines = text.count(QLatin1Char('\n'));
    const double total = scanSeconds + parseSeconds;

    std::printf("%s: %d lines, %ld tokens, %d definitions, parse %s\n", qPrintable(name), lines, nodes.tokens,
                functions, accepted ? "accepted" : "stopped at an error");
    std::printf("  full scan %.1f ms + parse %.1f ms = %.1f ms (%.0f lines/s, %.1f MB/s), CPU %.1f ms\n",
                scanSeconds * 1e3, parseSeconds * 1e3, total * 1e3, lines / total, bytes / total / 1e6,
                cpuSeconds * 1e3);
    const double repeated = medianRepeatedParse(text, ada);
    std::printf("  full scan and parse by a new analysis, median of 5 more: %.1f ms (%.1f MB/s)\n", repeated * 1e3,
                bytes / repeated / 1e6);
    if (!pathForCtags.isEmpty()) {
        const CtagsRuns ctags = ctagsRuns(pathForCtags);
        if (ctags.best.wall >= 0)
            std::printf("  ctags on the same file, 5 runs: best %.1f ms (%.1f MB/s), CPU %.1f ms; median %.1f ms, "
                        "CPU %.1f ms\n"
                        "  the first full parse is %.2fx as fast as ctags' best (CPU %.2fx), %.2fx as fast as its "
                        "median; the median full parse %.2fx as fast as ctags' median\n",
                        ctags.best.wall * 1e3, bytes / ctags.best.wall / 1e6, ctags.best.cpu * 1e3,
                        ctags.median.wall * 1e3, ctags.median.cpu * 1e3, ctags.best.wall / total,
                        ctags.best.cpu / cpuSeconds, ctags.median.wall / total, ctags.median.wall / repeated);
    }
    std::printf("  one-character edit with re-parse: top %.3f ms, middle %.3f ms, end %.3f ms\n",
                oneCharacterEdit(analysis, editPosition(text, 0.0, ada)),
                oneCharacterEdit(analysis, editPosition(text, 0.5, ada)),
                oneCharacterEdit(analysis, editPosition(text, 0.99, ada)));
    std::printf("  parse nodes: %ld tokens and %ld rule nodes, %.1f MB (%.0f bytes per token, the source text apart); "
                "peak memory of the process so far %ld kB\n",
                nodes.tokens, nodes.rules, nodeBytes / 1e6, nodes.tokens ? nodeBytes / nodes.tokens : 0.0,
                peakKilobytes());
}

QString writeTemporary(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return QString();
    file.write(text.toUtf8());
    return path;
}

}  // namespace

// Recall and precision against ctags per corpus, the differences by cause,
// and the speed of both on the files that parse to their end.
int compareCorpora(const QString &fetched)
{
    using namespace ctagscomparison;
    for (const Corpus &corpus : defaultCorpora(fetched)) {
        const CorpusResult result = compareCorpus(corpus.name, corpus.files, corpus.ada);
        QStringList complete;
        qint64 completeBytes = 0;
        double ourSeconds = 0;
        QMap<QString, int> missCauses;
        QMap<QString, int> errorLines;
        for (const FileResult &file : result.files) {
            if (file.parsedToEnd) {
                complete.append(file.path);
                completeBytes += file.bytes;
                ourSeconds += file.seconds;
            }
            for (const Definition &missed : file.missed)
                ++missCauses[causeOfMiss(file, missed)];
            for (const SkippedRegion &region : file.regions)
                ++errorLines[region.errorText];
        }
        std::printf("%s (%s): %d files, %d parse to their end; ctags %d definitions, ours %d; "
                    "recall %.4f, precision %.4f\n",
                    qPrintable(result.name), corpus.ada ? "Ada" : "C", int(result.files.size()),
                    result.parsedToEnd(), result.theirs(), result.ours(), result.recall(), result.precision());
        std::printf("  ours that ctags misses in the whole file but finds from their line on: %d of %d\n",
                    result.confirmedExtra(), result.extra());
        const double ctags = ctagsTiming(complete, corpus.ada).wall;
        if (!complete.isEmpty() && ourSeconds > 0 && ctags > 0)
            std::printf("  files that parse to their end, %.1f MB: scan and parse %.1f ms (%.1f MB/s), "
                        "ctags %.1f ms (%.1f MB/s): %.2fx as fast as ctags\n",
                        completeBytes / 1e6, ourSeconds * 1e3, completeBytes / ourSeconds / 1e6, ctags * 1e3,
                        completeBytes / ctags / 1e6, ctags / ourSeconds);
        for (auto it = missCauses.begin(); it != missCauses.end(); ++it)
            std::printf("  missed, %s: %d\n", qPrintable(it.key()), it.value());
        for (const FileResult &file : result.files) {
            for (const Definition &missed : file.missed)
                std::printf("    missed %s:%d %s (%s)\n", qPrintable(file.path), missed.line,
                            qPrintable(missed.name), qPrintable(causeOfMiss(file, missed)));
            for (const Definition &extra : file.extra) {
                const bool confirmed = std::any_of(
                    file.confirmedExtra.begin(), file.confirmedExtra.end(),
                    [&extra](const Definition &d) { return d.line == extra.line && d.name == extra.name; });
                std::printf("    extra %s:%d %s%s\n", qPrintable(file.path), extra.line, qPrintable(extra.name),
                            confirmed ? " (found by ctags from its line on)" : "");
            }
        }
        for (const FileResult &file : result.files)
            for (const SkippedRegion &region : file.regions)
                std::printf("    syntax error %s:%d (lines %d-%d skipped): %s\n", qPrintable(file.path),
                            region.errorLine, region.firstLine, region.lastLine, qPrintable(region.errorText));
    }
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList files = app.arguments().mid(1);
    if (files.value(0) == QLatin1String("--corpora"))
        return compareCorpora(files.size() > 1 ? files.at(1) : ctagscomparison::fetchedCorpusFolder());
    if (files.isEmpty()) {
        for (int lines : {10000, 50000, 200000}) {
            const QString c = generatedC(lines);
            measure(QStringLiteral("generated C"), c, c.toUtf8().size(), false,
                    writeTemporary(dir, QStringLiteral("bench.c"), c));
            const QString ada = generatedAda(lines);
            measure(QStringLiteral("generated Ada"), ada, ada.toUtf8().size(), true,
                    writeTemporary(dir, QStringLiteral("bench.adb"), ada));
        }
        return 0;
    }
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "Cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = ctagscomparison::readBytes(path);
        measure(QFileInfo(path).fileName(), ctagscomparison::decode(bytes), bytes.size(),
                SourceAnalysis::isAdaFile(path), path);
    }
    return 0;
}
