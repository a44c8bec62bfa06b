#pragma once

// Compares the function definitions that the parsers find in real sources
// with those that universal-ctags finds, file by file, and explains each
// difference by where it lies: in a region that the parser skipped after a
// syntax error, in a preprocessor branch that it does not read, or elsewhere.
// Shared by the real-sources test and the benchmark of the parsing core.

#include "editor/FlowParser.h"
#include "editor/SourceAnalysis.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/resource.h>

namespace ctagscomparison {

struct Definition
{
    QString name;
    int line = 0;  // 1-based, of the name in ctags' output, of the definition's start in ours
};

// A syntax error and the stretch that the parser skipped for it, in lines.
struct SkippedRegion
{
    int firstLine = 0;
    int lastLine = 0;
    int errorLine = 0;
    QString errorText;  // the line, trimmed, on which the parse failed
};

struct FileResult
{
    QString path;
    qint64 bytes = 0;
    bool parsedToEnd = false;
    double seconds = 0;  // scan and parse
    QList<Definition> ours;
    QList<Definition> theirs;
    QList<Definition> missed;  // ctags' definitions that we do not report
    QList<Definition> extra;   // ours that ctags does not report
    // Of those, the ones that ctags does report when it reads the file from
    // their line on: ctags stops finding definitions in some files (its Ada
    // reader after constructs it does not know), where they are real.
    QList<Definition> confirmedExtra;
    QList<SkippedRegion> regions;
    QList<QPair<int, int>> skippedBranches;  // line spans of unread preprocessor branches
};

inline QStringList filesUnder(const QStringList &folders, const QStringList &patterns)
{
    QStringList files;
    for (const QString &folder : folders) {
        QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    files.sort();
    return files;
}

// The definitions per file, by one run of ctags over all files: C functions,
// or Ada subprograms (bodies, null procedures, expression functions,
// instances and renamings; not declarations without a body).
inline QHash<QString, QList<Definition>> ctagsDefinitions(const QStringList &files, bool ada)
{
    QProcess ctags;
    const QStringList kinds = ada ? QStringList{"--language-force=Ada", "--kinds-Ada=r"}
                                  : QStringList{"--language-force=C", "--kinds-C=f"};
    ctags.start(QStringLiteral("ctags"),
                QStringList{"-f", "-", "--sort=no", "--fields=+n", "-L", "-"} + kinds);
    if (!ctags.waitForStarted())
        return {};
    ctags.write(files.join(QLatin1Char('\n')).toUtf8() + '\n');
    ctags.closeWriteChannel();
    ctags.waitForFinished(-1);
    QHash<QString, QList<Definition>> definitions;
    for (const QByteArray &line : ctags.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 3)
            continue;
        Definition d{QString::fromUtf8(fields[0]), 0};
        for (const QByteArray &field : fields)
            if (field.startsWith("line:"))
                d.line = field.mid(5).toInt();
        definitions[QString::fromUtf8(fields[1])].append(d);
    }
    return definitions;
}

// The time of one run of ctags over the files: wall clock and CPU (user and
// system, as the system accounts it to the finished child); negative
// without ctags. On a shared machine the CPU time is the steadier one.
struct Timing
{
    double wall = -1;
    double cpu = -1;
};

inline double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline Timing ctagsTiming(const QStringList &files, bool ada)
{
    QProcess ctags;
    const QStringList kinds = ada ? QStringList{"--language-force=Ada"} : QStringList{"--language-force=C"};
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    ctags.start(QStringLiteral("ctags"), QStringList{"-f", "-", "-L", "-"} + kinds);
    if (!ctags.waitForStarted())
        return {};
    ctags.write(files.join(QLatin1Char('\n')).toUtf8() + '\n');
    ctags.closeWriteChannel();
    ctags.waitForFinished(-1);
    ctags.readAllStandardOutput();
    return {timer.nsecsElapsed() / 1e9, childrenCpuSeconds() - cpuBefore};
}

// The file's bytes up to the first NUL, as the editor reads a file.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

inline QString decode(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// 1-based line of each position of a text.
class LineIndex
{
public:
    explicit LineIndex(const QString &text)
    {
        starts.append(0);
        for (int i = 0; i < text.size(); ++i)
            if (text.at(i) == QLatin1Char('\n'))
                starts.append(i + 1);
    }
    int lineOf(int position) const
    {
        return int(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin());
    }

private:
    QVector<int> starts;
};

// Walks the parse-node list of a parsed source for its recovered regions and
// its preprocessor lines that span several lines (unread branches).
inline void collectSkipped(SourceAnalysis &source, const LineIndex &lines, FileResult *result)
{
    const int recovered = source.parser()->recoveredKind();
    ParseNodeList &list = source.nodes();
    ParseNode *node = list.head()->next;
    int base = 0;
    while (node && node != list.tail()) {
        if (!node->isTerminal()) {
            if (node->kind == recovered) {
                auto *region = static_cast<ParseRecoveredRegion *>(node);
                const int start = node->position(base);
                const int error = region->start + region->pendingShift() + base + region->errorOffset;
                const QString &text = source.text();
                const int lineStart = text.lastIndexOf(QLatin1Char('\n'), qMax(0, error - 1)) + 1;
                const int lineEnd = text.indexOf(QLatin1Char('\n'), error);
                const QString errorLine = text.mid(lineStart, (lineEnd < 0 ? text.size() : lineEnd) - lineStart);
                result->regions.append({lines.lineOf(start), lines.lineOf(node->endPosition(base) - 1),
                                        lines.lineOf(error), errorLine.trimmed().left(60)});
            }
            base += node->pendingShift();
            node = static_cast<ParseNoneTerminal *>(node)->firstChild;
            continue;
        }
        if (node->kind == 1 && !SourceAnalysis::isAdaFile(result->path)) {
            const int first = lines.lineOf(node->position(base));
            const int last = lines.lineOf(node->endPosition(base) - 1);
            if (last > first)
                result->skippedBranches.append({first + 1, last});
        }
        while (!node->next && node->parent) {
            node = node->parent;
            base -= node->pendingShift();
        }
        node = node->next;
    }
}

// Pairs the definitions of one name in line order; what is left over is
// missed (theirs) or extra (ours).
inline void pairDefinitions(FileResult *result)
{
    QMap<QString, QList<Definition>> ours;
    QMap<QString, QList<Definition>> theirs;
    for (const Definition &d : qAsConst(result->ours))
        ours[d.name].append(d);
    for (const Definition &d : qAsConst(result->theirs))
        theirs[d.name].append(d);
    for (auto it = theirs.begin(); it != theirs.end(); ++it) {
        const QList<Definition> &mine = ours.value(it.key());
        for (int i = int(mine.size()); i < it.value().size(); ++i)
            result->missed.append(it.value().at(i));
    }
    for (auto it = ours.begin(); it != ours.end(); ++it) {
        const QList<Definition> &other = theirs.value(it.key());
        for (int i = int(other.size()); i < it.value().size(); ++i)
            result->extra.append(it.value().at(i));
    }
}

inline FileResult compareFile(const QString &path, const QList<Definition> &theirs)
{
    FileResult result;
    result.path = path;
    result.theirs = theirs;
    const QByteArray bytes = readBytes(path);
    result.bytes = bytes.size();
    const QString text = decode(bytes);
    SourceAnalysis source(path);
    QList<ParseNode *> definitions;
    QObject::connect(source.parser(), &FlowParser::functionAdded,
                     [&definitions](const FunctionDefinitionInfo &f) { definitions.append(f.node); });
    QElapsedTimer timer;
    timer.start();
    source.edit(0, 0, text);
    result.parsedToEnd = source.parse();
    result.seconds = timer.nsecsElapsed() / 1e9;
    const LineIndex lines(text);
    for (ParseNode *node : qAsConst(definitions)) {
        const ParseTerminal *first = node->firstTerminal();
        result.ours.append({source.parser()->functionName(node),
                            lines.lineOf(first->position(first->ancestorShift()))});
    }
    collectSkipped(source, lines, &result);
    pairDefinitions(&result);
    return result;
}

// Why a definition of ctags' is missing: the region or branch it lies in.
inline QString causeOfMiss(const FileResult &file, const Definition &missed)
{
    for (const SkippedRegion &region : file.regions)
        if (missed.line >= region.firstLine && missed.line <= region.lastLine)
            return QStringLiteral("skipped after a syntax error");
    for (const auto &branch : file.skippedBranches)
        if (missed.line >= branch.first && missed.line <= branch.second)
            return QStringLiteral("in a preprocessor branch that is not read");
    return QStringLiteral("read, but not taken for a definition");
}

struct CorpusResult
{
    QString name;
    bool ada = false;
    QList<FileResult> files;

    int count(QList<Definition> FileResult::*list) const
    {
        int n = 0;
        for (const FileResult &f : files)
            n += int((f.*list).size());
        return n;
    }
    int theirs() const { return count(&FileResult::theirs); }
    int ours() const { return count(&FileResult::ours); }
    int missed() const { return count(&FileResult::missed); }
    int extra() const { return count(&FileResult::extra); }
    int confirmedExtra() const { return count(&FileResult::confirmedExtra); }
    double recall() const { return theirs() ? double(theirs() - missed()) / theirs() : 1.0; }
    // Ours that ctags reports as well, reading the whole file or from them on.
    double precision() const { return ours() ? double(ours() - extra() + confirmedExtra()) / ours() : 1.0; }
    int parsedToEnd() const
    {
        return int(std::count_if(files.begin(), files.end(), [](const FileResult &f) { return f.parsedToEnd; }));
    }
};

// A set of real sources of one project (or one kind) and one language.
struct Corpus
{
    QString name;
    bool ada;
    QStringList files;
};

// The sources on this machine that others wrote: the GNAT runtime and the Ada
// libraries that Debian installs, the C examples of Debian's documentation,
// and the Debian source packages that bench/korvel-editor/fetch-corpus.sh
// puts into `fetched` (those missing are left out).
inline QList<Corpus> defaultCorpora(const QString &fetched)
{
    QList<Corpus> corpora;
    const auto add = [&corpora](const QString &name, bool ada, const QStringList &folders) {
        const QStringList files =
            filesUnder(folders, ada ? QStringList{"*.adb", "*.ads"} : QStringList{"*.c", "*.h"});
        if (!files.isEmpty())
            corpora.append({name, ada, files});
    };
    QStringList runtime;
    for (const QString &exceptions : filesUnder({"/usr/lib/gcc"}, {"a-except.ads"}))
        runtime.append(QFileInfo(exceptions).absolutePath());
    add(QStringLiteral("GNAT runtime"), true, runtime);
    const QString adaLibraries = QStringLiteral("/usr/share/ada/adainclude/");
    add(QStringLiteral("GNATColl"), true, {adaLibraries + "gnatcoll"});
    add(QStringLiteral("GPR"), true, {adaLibraries + "gnatprj"});
    add(QStringLiteral("XML/Ada"), true,
        {adaLibraries + "xmlada_dom", adaLibraries + "xmlada_input", adaLibraries + "xmlada_sax",
         adaLibraries + "xmlada_schema", adaLibraries + "xmlada_unicode"});
    add(QStringLiteral("AUnit"), true, {adaLibraries + "aunit"});
    add(QStringLiteral("Ahven"), true, {adaLibraries + "ahven"});
    corpora.append({QStringLiteral("C examples"), false,
                    filesUnder({"/usr/share/doc", "/usr/include/X11/Xtrans"}, {"*.c"})});
    if (corpora.last().files.isEmpty())
        corpora.removeLast();
    for (const char *package : {"zlib", "lua5.4", "sqlite3", "bash", "less"})
        if (QFile::exists(fetched + QLatin1Char('/') + package + QLatin1String("/.done")))
            add(QString::fromLatin1(package), false, {fetched + QLatin1Char('/') + package});
    return corpora;
}

inline QString fetchedCorpusFolder()
{
    const QString folder = qEnvironmentVariable("KORVEL_CORPUS_DIR");
    return folder.isEmpty() ? QStringLiteral("/var/tmp/korvel-corpus") : folder;
}

// Runs ctags over the text of each extra definition's file from the
// definition's line on, and keeps those it then finds at their start.
inline void confirmExtras(QList<FileResult> *files, bool ada)
{
    QTemporaryDir dir;
    QStringList suffixes;
    QList<QPair<FileResult *, Definition>> asked;
    for (FileResult &file : *files) {
        if (file.extra.isEmpty())
            continue;
        const QList<QByteArray> lines = readBytes(file.path).split('\n');
        for (const Definition &extra : qAsConst(file.extra)) {
            const QString path = dir.filePath(QString::number(asked.size()) + (ada ? ".adb" : ".c"));
            QFile suffix(path);
            if (!suffix.open(QIODevice::WriteOnly))
                continue;
            suffix.write(lines.mid(extra.line - 1).join('\n'));
            suffixes.append(path);
            asked.append({&file, extra});
        }
    }
    const QHash<QString, QList<Definition>> tags = ctagsDefinitions(suffixes, ada);
    for (int i = 0; i < asked.size(); ++i) {
        for (const Definition &found : tags.value(suffixes.at(i))) {
            if (found.name == asked.at(i).second.name && found.line <= 5) {
                asked.at(i).first->confirmedExtra.append(asked.at(i).second);
                break;
            }
        }
    }
}

inline CorpusResult compareCorpus(const QString &name, const QStringList &files, bool ada)
{
    CorpusResult corpus;
    corpus.name = name;
    corpus.ada = ada;
    const QHash<QString, QList<Definition>> tags = ctagsDefinitions(files, ada);
    for (const QString &path : files)
        corpus.files.append(compareFile(path, tags.value(path)));
    confirmExtras(&corpus.files, ada);
    return corpus;
}

}  // namespace ctagscomparison
