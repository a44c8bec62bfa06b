// Saves a folder of many files as one unit (every file written beside its
// place, the record of the save, the files put in their places), once as a
// program that knows nothing of the files and once as the designer, which
// knows the versions of the files it last wrote, and completes
// a save of the same files killed right after its record was written, as an
// open of the project does; prints the median time of each over the rounds.
// Without arguments it runs a few shapes: many small sources, fewer large
// ones, and a few very large files. Each time is given on the wall clock, which
// the flushes to the disk rule, and in processor time, which the digests of the
// files' bytes rule; TMPDIR chooses the file system.
#include "files/AtomicFile.h"
#include "files/FileVersion.h"
#include "files/SaveJournal.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

QByteArray contents(int file, int round, int bytes)
{
    QByteArray text = QByteArray("/* file ") + QByteArray::number(file) + " round " + QByteArray::number(round) + " */\n";
    while (text.size() < bytes)
        text += "int value_" + QByteArray::number(text.size()) + " = 0;\n";
    text.truncate(bytes);
    return text;
}

QString fileOf(const QString &folder, int file)
{
    return folder + QStringLiteral("/Source/f%1.c").arg(file);
}

// The processor time of the process so far, in milliseconds.
double processorMilliseconds()
{
    struct timespec now;
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// A step's time in milliseconds: on the wall clock and in processor time.
struct Time
{
    double wall = -1;
    double processor = -1;
};

class Stopwatch
{
public:
    Stopwatch() : m_processor(processorMilliseconds()) { m_wall.start(); }
    Time elapsed() const { return {m_wall.nsecsElapsed() / 1e6, processorMilliseconds() - m_processor}; }

private:
    QElapsedTimer m_wall;
    double m_processor;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The versions of the files as a save wrote them, by path.
using Versions = QHash<QString, FileVersion>;

// Writes the files as one save, telling it the versions of the files the last
// save wrote when they are given, as the designer does; its time. Notes the
// versions written.
Time save(const QString &folder, int files, int bytes, int round, Versions *versions, bool known)
{
    AtomicFiles write;
    write.setJournalFolder(folder);
    for (int file = 0; file < files; ++file) {
        const QString path = fileOf(folder, file);
        write.replace(path, contents(file, round, bytes), folder, known ? versions->value(path) : FileVersion());
    }
    const Stopwatch stopwatch;
    if (!write.write()) {
        std::fprintf(stderr, "the save failed: %s: %s\n", qPrintable(write.failedPath()), qPrintable(write.error()));
        return Time();
    }
    const Time elapsed = stopwatch.elapsed();
    for (int file = 0; file < files; ++file)
        versions->insert(fileOf(folder, file), write.written(fileOf(folder, file)));
    return elapsed;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Leaves what a save killed right after its record leaves: the record, and
// every new file beside its place; then completes it as an open does. The
// time of the completion.
Time complete(const QString &folder, int files, int bytes, int round)
{
    QList<SaveJournal::Entry> entries;
    for (int file = 0; file < files; ++file) {
        const QString target = fileOf(folder, file);
        const QString temporary = QFileInfo(target).absolutePath() + QStringLiteral("/.f%1.c.korvel-save-Kq7Z2w").arg(file);
        const QByteArray bytesOfFile = contents(file, round, bytes);
        if (!writeAll(temporary, bytesOfFile))
            return Time();
        SaveJournal::Entry entry;
        entry.temporary = QFile::encodeName(temporary);
        entry.target = QFile::encodeName(target);
        entry.path = entry.target;
        entry.digest = QCryptographicHash::hash(bytesOfFile, QCryptographicHash::Sha256).toHex();
        entry.create = false;
        entries << entry;
    }
    QByteArray record;
    {
        SaveJournal journal;
        QString error;
        if (!journal.begin(folder, entries, &error))
            return Time();
        record = readAll(SaveJournal::pathIn(folder));
    }
    if (!writeAll(SaveJournal::pathIn(folder), record))
        return Time();
    const Stopwatch stopwatch;
    const SaveJournal::Completion completion = SaveJournal::complete(folder);
    const Time elapsed = stopwatch.elapsed();
    if (completion.state != SaveJournal::Completion::Completed || completion.placed != files) {
        std::fprintf(stderr, "the completion failed: %s: %s\n", qPrintable(completion.failedPath),
                     qPrintable(completion.error));
        return Time();
    }
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    struct Shape
    {
        int files;
        int bytes;
    };
    std::vector<Shape> shapes{{300, 4096}, {3000, 4096}, {300, 65536}, {10, 8 << 20}};
    int rounds = 9;
    if (argc >= 3)
        shapes = {{QByteArray(argv[1]).toInt(), QByteArray(argv[2]).toInt()}};
    if (argc >= 4)
        rounds = QByteArray(argv[3]).toInt();
    for (const Shape &shape : shapes) {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("project"));
        QDir().mkpath(folder + QStringLiteral("/Source"));
        for (int file = 0; file < shape.files; ++file) {
            QFile out(fileOf(folder, file));
            if (!out.open(QIODevice::WriteOnly) || out.write(contents(file, 0, shape.bytes)) != shape.bytes)
                return 1;
        }
        std::vector<double> saves[2];
        std::vector<double> saveProcessor[2];
        std::vector<double> completions;
        std::vector<double> completionProcessor;
        Versions versions;
        for (int round = 1; round <= rounds; ++round) {
            for (const bool known : {false, true}) {
                const Time saved = save(folder, shape.files, shape.bytes, 3 * round + int(known), &versions, known);
                saves[known].push_back(saved.wall);
                saveProcessor[known].push_back(saved.processor);
            }
            const Time completed = complete(folder, shape.files, shape.bytes, 3 * round + 2);
            completions.push_back(completed.wall);
            completionProcessor.push_back(completed.processor);
        }
        std::printf("%6d files of %9d bytes: save %9.2f ms (processor %8.2f ms), with the versions known %9.2f ms "
                    "(processor %8.2f ms), completion %9.2f ms (processor %8.2f ms)\n",
                    shape.files, shape.bytes, median(saves[0]), median(saveProcessor[0]), median(saves[1]),
                    median(saveProcessor[1]), median(completions), median(completionProcessor));
        std::fflush(stdout);
    }
    return 0;
}
