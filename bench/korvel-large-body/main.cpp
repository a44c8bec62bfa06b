// Opens a small generated project twice: once as generated, once with the source
// file of one body replaced by a very large C file (generated, or given), and
// compares what the large file adds to the opening with what the parser alone
// (scan and parse of the text, without a document) and a document of its own
// (read, scan and parse) take for it. The opening runs as in the program: the
// sources are scanned and parsed in slices as the event loop comes round, and
// the longest stretch in which no event could be handled (no paint, no answer)
// is reported.
#include "editor/FlowDocument.h"
#include "editor/SourceAnalysis.h"
#include "editor/SourceFile.h"
#include "project/PXBody.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "ProjectFiles.h"
#include "SyntheticSystem.h"
#include "ThreadClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

// A C file in the manner of a large library's single-file form: functions of
// 50-odd lines with loops, conditions, structure access and calls.
QByteArray generatedSource(int functions)
{
    QByteArray text = "/* Generated for the large-body benchmark. */\n"
                      "typedef struct Cursor { int n; int page; struct Cursor *next; } Cursor;\n\n";
    for (int f = 0; f < functions; ++f) {
        const QByteArray name = "unit" + QByteArray::number(f);
        const QByteArray callee = "unit" + QByteArray::number(f > 0 ? f - 1 : 0);
        text += "/*\n** Walks the cursors of " + name + " and counts their pages.\n*/\n"
                "static int " + name + "(Cursor *cursor, int limit)\n{\n"
                "    int count = 0;\n    int i;\n    Cursor *walk;\n";
        for (int block = 0; block < 4; ++block) {
            text += "    for (i = 0; i < limit; i++) {\n"
                    "        if (cursor->n > i && cursor->page != 0) {\n"
                    "            count += cursor->page * 2 + i;\n"
                    "            walk = cursor->next;\n"
                    "        } else {\n"
                    "            count = " + callee + "(cursor, count - 1);\n"
                    "        }\n"
                    "        while (walk != 0 && walk->n < limit) {\n"
                    "            walk = walk->next;\n"
                    "        }\n    }\n";
        }
        text += "    L1_PutPacket(n1_t0, count);\n    return count;\n}\n\n";
    }
    return text;
}

// Each figure varies on a busy machine, and the first use of fresh memory
// costs far more than later ones: each is taken this many times and the
// least kept (the longest stall: the most).
const int rounds = 5;

struct Opening
{
    double cpuMs = 0;
    qint64 loadMs = 0;  // the project's load itself, the file's read included
    qint64 longestStallMs = 0;  // after the load, while the sources are scanned and parsed
    int functions = 0;
};

// Loads the project and runs the event loop until the body has reported
// `expected` functions; a timer of 0 ms measures the gaps between event turns.
bool open(const QString &projectFile, const QString &bodyName, int expected, Opening *opening)
{
    PXProject project;
    QElapsedTimer sinceTurn;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        opening->longestStallMs = qMax(opening->longestStallMs, sinceTurn.restart());
    });
    turns.start(0);
    const double start = threadMilliseconds();
    QElapsedTimer load;
    load.start();
    if (!project.load(projectFile))
        return false;
    opening->loadMs = load.elapsed();
    sinceTurn.start();
    const PXBody *body = project.system()->body(bodyName);
    QElapsedTimer limit;
    limit.start();
    while (body && body->definitions().size() < expected && limit.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    opening->cpuMs = threadMilliseconds() - start;
    // The turn in which the last function came.
    opening->longestStallMs = qMax(opening->longestStallMs, sinceTurn.elapsed());
    opening->functions = body ? body->definitions().size() : 0;
    return true;
}

// The parser's own time for the file: the scan and parse of its text, read
// beforehand, without a document.
double parserAlone(const QString &path)
{
    SourceFile file;
    file.read(path);
    double least = 0;
    for (int round = 0; round < rounds; ++round) {
        const double start = threadMilliseconds();
        SourceAnalysis analysis(path);
        analysis.edit(0, 0, file.text);
        const double scanned = threadMilliseconds();
        analysis.parse();
        const double parsed = threadMilliseconds();
        std::printf("parser alone: scan %.0f ms, parse %.0f ms\n", scanned - start, parsed - scanned);
        least = round == 0 ? parsed - start : qMin(least, parsed - start);
    }
    return least;
}

// What a document of its own takes for the file, without a project.
struct Alone
{
    double read = 0;  // the file into the document's text
    double analysis = 0;  // the document's scan and parse
    double total() const { return read + analysis; }
};

Alone documentAlone(const QString &path, int *functions)
{
    const double start = threadMilliseconds();
    FlowDocument document(nullptr, path, QString());
    const double read = threadMilliseconds();
    QObject::connect(&document, &FlowDocument::functionAdded, [functions] { ++*functions; });
    // At once, as while a project loads.
    document.setProcessEventsOnScan(true);
    document.documentLayout();
    document.setProcessEventsOnScan(false);
    const double scanned = threadMilliseconds();
    document.parse();
    const double parsed = threadMilliseconds();
    std::printf("document alone: read %.0f ms, scan %.0f ms, parse %.0f ms\n", read - start, scanned - read,
                parsed - scanned);
    return Alone{read - start, parsed - read};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PXLogPrompt prompt;
    PXPrompt::install(&prompt);

    QTemporaryDir work;
    SyntheticSystem::Shape shape;
    shape.nodes = 2;
    shape.links = SyntheticSystem::chain(2);
    shape.bodiesWithSources = true;
    shape.rtosDir = SAMPLE_RTOS_DIR;
    const QString small = work.filePath(QStringLiteral("small"));
    const QString large = work.filePath(QStringLiteral("large"));
    if (!ProjectFiles::write(small, shape) || !ProjectFiles::write(large, shape)) {
        std::fprintf(stderr, "cannot write the generated projects into %s\n", qPrintable(work.path()));
        return 1;
    }
    const QString bodyName = QStringLiteral("n0_t0Body");
    const QString source = large + QLatin1Char('/') + QString::fromStdString(SyntheticSystem::sourceFiles(shape).front().path);
    QByteArray text;
    if (argc > 1) {
        QFile given(QString::fromLocal8Bit(argv[1]));
        if (!given.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 2;
        }
        text = given.readAll();
    } else {
        text = generatedSource(4800);
    }
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return 1;
    file.close();

    int functions = 0;
    const double parser = parserAlone(source);
    const Alone alone = documentAlone(source, &functions);
    std::printf("large file: %d lines, %d functions\n", int(text.count('\n')), functions);
    QVector<Opening> withSmall(rounds);
    QVector<Opening> withLarge(rounds);
    for (int round = 0; round < rounds; ++round) {
        if (!open(small + QStringLiteral("/bench.tnx"), bodyName, 2, &withSmall[round])
            || !open(large + QStringLiteral("/bench.tnx"), bodyName, functions, &withLarge[round]))
            return 1;
        std::printf("opening: %.0f ms as generated, %.0f ms with the large body (%d functions recorded; "
                    "load %lld ms, then at most %lld ms without handling events)\n",
                    withSmall[round].cpuMs, withLarge[round].cpuMs, withLarge[round].functions,
                    withLarge[round].loadMs, withLarge[round].longestStallMs);
    }
    const auto least = [](const QVector<Opening> &openings) {
        return std::min_element(openings.cbegin(), openings.cend(),
                                [](const Opening &a, const Opening &b) { return a.cpuMs < b.cpuMs; })->cpuMs;
    };
    const auto most = [](const QVector<Opening> &openings) {
        return std::max_element(openings.cbegin(), openings.cend(),
                                [](const Opening &a, const Opening &b) { return a.cpuMs < b.cpuMs; })->cpuMs;
    };
    const double added = least(withLarge) - least(withSmall);
    std::printf("the large body adds %.0f ms: %.2f times the parser alone (goal: at most 3; the slowest "
                "opening against the fastest small one: %.2f), %.2f times the document alone with its read\n",
                added, added / qMax(1.0, parser), (most(withLarge) - least(withSmall)) / qMax(1.0, parser),
                added / qMax(1.0, alone.total()));
    qint64 longestStall = 0;
    bool allRecorded = true;
    for (const Opening &opening : qAsConst(withLarge)) {
        longestStall = qMax(longestStall, opening.longestStallMs);
        allRecorded = allRecorded && opening.functions == functions;
    }
    std::printf("longest time without handling events while the sources were scanned and parsed: %lld ms\n",
                longestStall);
    PXPrompt::install(nullptr);
    return allRecorded ? 0 : 1;
}
