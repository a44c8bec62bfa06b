// Measures find over the project on generated sources, with any real files
// added to them: the search itself (the files read and matched, as the worker
// thread runs it), the whole command in the designer's window from the Search
// click to the hit tree shown, and the longest time the window's event loop
// went without a turn meanwhile; each against grep -rn on the same folders,
// timed in the same run, whose (file, line) pairs the search must find alike.
//   korvel-find-bench [files lines] [--term TERM] [--with FILE ...]

#include "workbench/MainWindow.h"
#include "ProjectFiles.h"
#include "editor/ProjectSearch.h"
#include "editor/widgets/Find.h"
#include "editor/widgets/FindOverProject.h"
#include "editor/widgets/FindResult.h"
#include "project/PXPrompt.h"
#include "project/PXProject.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Set once by main from --term, before anything reads it; grep and the search both take it from
// here, so they look for the same text. The generated sources don't follow it: they hold the
// default term whatever is given.
QString term = QStringLiteral("L1_PutPacket_W");
constexpr int runs = 5;

// A task source of the kind the designer searches: comments, calls, a loop
// and a switch, one handler per 20 lines.
QByteArray generatedSource(int file, int lines)
{
    QByteArray text = "/* Generated task source. */\n#include <L1_api.h>\n";
    // The count must pass the lines asked for, so that the cut below finds its last newline. The
    // head gives 2 newlines and a handler 18: for 200 lines, 11 handlers make exactly 200, which
    // is not yet more, so a twelfth is added and then cut off whole. Such a file holds the default
    // term 11 times.
    for (int index = 0; text.count('\n') <= lines; ++index) {
        // arg fills every %1 with the handler's index and %2 with the file's number; the %d of the
        // log text is no place marker and stays. The doubled backslash there writes an escape into
        // the C text, not a newline, so it doesn't add to the line count.
        text += QStringLiteral("/* Handler %1 of file %2: forwards the packets. */\n"
                               "static L1_Status handler_%1(L1_TaskArguments args, int count)\n"
                               "{\n"
                               "    L1_UINT32 sent = 0;\n"
                               "    for (int i = 0; i < count; i++) {\n"
                               "        if (L1_PutPacket_W(hub_%1, &packets[i]) == RC_OK)\n"
                               "            sent++;\n"
                               "        else\n"
                               "            log_error(\"handler %1: packet %d lost\\n\", i);\n"
                               "    }\n"
                               "    switch (sent) {\n"
                               "    case 0:\n"
                               "        return RC_FAIL;\n"
                               "    default:\n"
                               "        return RC_OK;\n"
                               "    }\n"
                               "}\n\n")
                    .arg(index)
                    .arg(file)
                    .toUtf8();
    }
    // Cut after the last line asked for.
    int end = -1;
    // Each turn moves end to the next newline. As the text has more newlines than lines, indexOf
    // never returns -1 here, which would start the walk again from the top.
    for (int line = 0; line < lines; ++line)
        end = text.indexOf('\n', end + 1);
    return text.left(end + 1);
}

bool writeSources(const QString &folder, int files, int lines)
{
    for (int file = 0; file < files; ++file) {
        // Fifty files share a folder: file 120 goes to Source/node2/task120.c.
        const QString path = QStringLiteral("%1/Source/node%2/task%3.c").arg(folder).arg(file / 50).arg(file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(generatedSource(file, lines)) < 0)
            return false;
    }
    return true;
}

// Takes a copy, since sorting reorders it. The list must not be empty; with 5 values this gives
// the third smallest, with an even number the upper of the two middle ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The folders that find over the project searches.
QStringList searchedFolders(const QString &folder)
{
    // Both sides must cover the same folders, or the pairs and the times compare different work.
    return {folder + QStringLiteral("/Include"), folder + QStringLiteral("/Source")};
}

QStringList grepArguments(const QString &folder, bool ignoreCase)
{
    // The term is an argument of its own and no shell comes between, so spaces in it or in the
    // folder need no quoting.
    return QStringList{ignoreCase ? QStringLiteral("-rni") : QStringLiteral("-rn"), term} + searchedFolders(folder);
}

// grep -rn over the folders, its output read and dropped as a terminal would take it.
double grepOnce(const QString &folder, bool ignoreCase)
{
    QProcess grep;
    grep.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    // Started before the process is, so the time includes launching grep. The wait has no time
    // limit, as -1 stands for none.
    clock.start();
    grep.start(QStringLiteral("grep"), grepArguments(folder, ignoreCase));
    grep.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e6;
}

// The (file, line) pairs of grep -rn's hits.
QSet<QString> grepHits(const QString &folder)
{
    QProcess grep;
    // With -Z a NUL instead of a colon ends the file name, so a path with colons still splits in
    // the right place.
    grep.start(QStringLiteral("grep"), QStringList{QStringLiteral("-Z")} + grepArguments(folder, false));
    grep.waitForFinished(-1);
    QSet<QString> hits;
    // A piece such as "/x/a.c", NUL, "12:text" becomes "/x/a.c:12". The empty piece after the last
    // newline, and messages without a NUL, give nul = -1 and are passed over.
    for (const QByteArray &line : grep.readAllStandardOutput().split('\n')) {
        const int nul = line.indexOf('\0');
        if (nul > 0)
            hits.insert(QString::fromUtf8(line.left(nul)) + QLatin1Char(':') + QString::fromUtf8(line.mid(nul + 1).split(':').first()));
    }
    return hits;
}

// Builds the same "path:line" text as grepHits, so the sets can be subtracted from each other. A
// line with several hits counts once here, while searchOnce counts each hit.
QSet<QString> searchHits(const ProjectSearch::Result &result)
{
    QSet<QString> hits;
    for (const ProjectSearch::File &file : result.files)
        for (const ProjectSearch::Hit &hit : file.hits)
            hits.insert(file.path + QLatin1Char(':') + QString::number(hit.line));
    return hits;
}

ProjectSearch::Request searchRequest(const QString &folder, bool caseSensitive)
{
    ProjectSearch::Request request;
    request.projectDirectory = folder;
    request.term = term;
    request.caseSensitive = caseSensitive;
    return request;
}

double searchOnce(const QString &folder, bool caseSensitive, int *hits)
{
    const ProjectSearch::Request request = searchRequest(folder, caseSensitive);
    QElapsedTimer clock;
    clock.start();
    // Only the run itself is timed; the request is built before the clock starts and the hits are
    // counted after it is read.
    const ProjectSearch::Result result = ProjectSearch::run(request);
    const double elapsed = clock.nsecsElapsed() / 1e6;
    *hits = 0;
    for (const ProjectSearch::File &file : result.files)
        *hits += file.hits.size();
    return elapsed;
}

// Copies the given files into the project's Source folder.
bool addFiles(const QString &folder, const QStringList &files)
{
    QDir().mkpath(folder + QStringLiteral("/Source/added"));
    for (const QString &file : files) {
        // QFile::copy doesn't overwrite, so two given files with the same name make this fail,
        // even when they come from different folders.
        if (!QFile::copy(file, QStringLiteral("%1/Source/added/%2").arg(folder, QFileInfo(file).fileName())))
            return false;
    }
    return true;
}

// What one search in the window took, in milliseconds, and how many rows its tree showed.
struct WindowRun
{
    double total = 0;
    double longestStall = 0;
    int rows = 0;
};

// The Search click to the tree shown, with a 1 ms timer noting the longest gap
// between turns of the event loop.
WindowRun windowOnce(MainWindow &window, Find *find)
{
    auto *bar = static_cast<FindOverProject *>(find->projectBar());
    auto *pane = static_cast<FindResult *>(find->resultPane());
    // Done before the clock starts, so that clearing the last run's result is not part of the
    // time.
    bar->clearButtonClicked();
    WindowRun run;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    // The lambda holds references to run and sinceTick. The ticker is declared after them and so
    // destroyed first, which ends the connection while they still exist.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.longestStall = std::max(run.longestStall, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    ticker.start();
    clock.start();
    // Started right before the click, so work done inside the click itself counts as a stall too.
    sinceTick.start();
    bar->searchButton->click();
    // Both conditions are needed: the search may have ended before its tree is there.
    // WaitForMoreEvents sleeps until something happens; the ticker wakes it regularly, so the
    // conditions are checked again even when nothing else comes.
    while (find->isSearchingProject() || !pane->tree())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.total = clock.nsecsElapsed() / 1e6;
    // The turn that brought the tree may end the loop before the ticker fires again, so the gap
    // still open is counted here.
    run.longestStall = std::max(run.longestStall, sinceTick.nsecsElapsed() / 1e6);
    ticker.stop();
    // Counts top-level items and their direct children, none deeper: two items with 11 children
    // each make 24 rows.
    for (int i = 0; i < pane->tree()->topLevelItemCount(); ++i)
        run.rows += 1 + pane->tree()->topLevelItem(i)->childCount();
    Q_UNUSED(window);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QStringList numbers;
    QStringList added;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        // An option takes the argument after it, hence the ++i. Whatever is not an option with a
        // value is kept as a number, the first being the files and the second the lines.
        if (arguments.at(i) == QLatin1String("--term") && i + 1 < arguments.size())
            term = arguments.at(++i);
        else if (arguments.at(i) == QLatin1String("--with") && i + 1 < arguments.size())
            added << arguments.at(++i);
        else
            numbers << arguments.at(i);
    }
    // toInt gives 0 for text that is no number, which is raised to 1, as are negative values.
    const int files = numbers.size() > 0 ? std::max(1, numbers.at(0).toInt()) : 1000;
    const int lines = numbers.size() > 1 ? std::max(1, numbers.at(1).toInt()) : 200;
    PXLogPrompt prompt;
    PXPrompt::install(&prompt);

    QTemporaryDir work;
    // Links in the temporary path are resolved first, because the hits of grep and of the search
    // are compared as text and must spell each path alike.
    const QString folder = QFileInfo(work.path()).canonicalFilePath();
    if (!ProjectFiles::write(folder, "<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.8.0\"/>")
        || !writeSources(folder, files, lines) || !addFiles(folder, added)) {
        std::fprintf(stderr, "cannot write the generated project into %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("%d files of %d lines under %s, term \"%s\"\n", files, lines, qPrintable(folder), qPrintable(term));
    for (const QString &file : qAsConst(added))
        std::printf("  with %s (%.1f MB)\n", qPrintable(file), QFileInfo(file).size() / 1048576.0);

    // Warm the file cache for both sides alike.
    grepOnce(folder, false);
    int hits = 0;
    searchOnce(folder, true, &hits);
    // A run apart from the timed ones, since searchOnce hands back only the number of hits.
    const QSet<QString> ours = searchHits(ProjectSearch::run(searchRequest(folder, true)));
    const QSet<QString> grepped = grepHits(folder);
    std::printf("(file, line) pairs: %d found by the search, %d by grep -rn, %d of grep's missed, %d not grep's\n",
                int(ours.size()), int(grepped.size()), int((grepped - ours).size()), int((ours - grepped).size()));

    // grep keeps the median of the case-sensitive runs, against which the window's time is set
    // further down.
    std::vector<double> windowTimes, stalls;
    double grep = 0;
    for (bool caseSensitive : {true, false}) {
        std::vector<double> grepTimes, searchTimes;
        // Grep and the search take turns, so that a change in the machine's load falls on both
        // rather than on one.
        for (int i = 0; i < runs; ++i) {
            grepTimes.push_back(grepOnce(folder, !caseSensitive));
            searchTimes.push_back(searchOnce(folder, caseSensitive, &hits));
        }
        const double grepMedian = median(grepTimes);
        if (caseSensitive)
            grep = grepMedian;
        std::printf("%-28s %8.1f ms (median of %d)\n", caseSensitive ? "grep -rn" : "grep -rni", grepMedian, runs);
        std::printf("%-28s %8.1f ms, %d hits, %.2fx grep (goal within 2x)\n",
                    caseSensitive ? "project search, case" : "project search, any case", median(searchTimes), hits,
                    median(searchTimes) / grepMedian);
    }

    MainWindow window;
    Find *find = Find::install(&window);
    // Called by name through the meta-object. The window lives in this thread, so the call is
    // direct and has returned before project() is checked.
    QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, folder + QStringLiteral("/bench.tnx")));
    if (!window.project()) {
        std::fprintf(stderr, "the generated project did not open\n");
        return 1;
    }
    window.resize(1200, 800);
    window.show();
    window.action(MainWindow::ProjectSearch)->trigger();
    find->termCombo->setEditText(term);
    // Case-sensitive, to match the grep -rn median that the window's time is divided by.
    find->caseCheck->setChecked(true);
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        const WindowRun run = windowOnce(window, find);
        windowTimes.push_back(run.total);
        stalls.push_back(run.longestStall);
        rows = run.rows;
    }

    std::printf("%-28s %8.1f ms, %d rows, %.2fx grep -rn\n", "Search click to tree shown", median(windowTimes), rows,
                median(windowTimes) / grep);
    std::printf("%-28s", "longest stall of the window");
    // Every run's stall is printed, not their median, which would hide a single long one.
    for (double stall : stalls)
        std::printf(" %.1f", stall);
    std::printf(" ms in the %d runs (goal one frame, 16 ms)\n", runs);
    // Differing pairs and missed goals show only in the printed figures; the exit code is 1 just
    // for a project that could not be written or opened.
    return 0;
}
