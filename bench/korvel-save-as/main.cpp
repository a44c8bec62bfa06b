// Save Project As of the sample project with many sources added (5,000 by default,
// 50 to a folder), and, when asked, a large file, a sparse one (a few bytes at its
// start and end, holes between) and a log that another thread appends to as fast
// as it can while the copy runs. Prints the time of the command, and of the large
// files the bytes copied and the blocks they take on the disk. TMPDIR chooses the
// file system.
#include "project/PXProject.h"
#include "workbench/ProjectCopy.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// The growing log stops growing here, so that a copy that reads it to its end ends.
const long long mostAppended = 4LL << 30;

bool writeSources(const QString &folder, int sources)
{
    for (int source = 0; source < sources; ++source) {
        const QString sub = folder + QStringLiteral("/Source/Added%1").arg(source / 50);
        if (source % 50 == 0 && !QDir().mkpath(sub))
            return false;
        QFile file(sub + QStringLiteral("/added%1.c").arg(source));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("#include <L1_api.h>\n\nvoid added" + QByteArray::number(source) + "(void)\n{\n}\n");
    }
    return true;
}

bool writeLarge(const std::string &path, long long megabytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    std::string block(1 << 20, 'x');
    bool written = true;
    for (long long mb = 0; mb < megabytes && written; ++mb)
        written = ::write(fd, block.data(), block.size()) == ssize_t(block.size());
    return ::close(fd) == 0 && written;
}

bool writeSparse(const std::string &path, long long megabytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const off_t size = off_t(megabytes) << 20;
    const bool written = fd >= 0 && ::pwrite(fd, "head", 4, 0) == 4 && ::pwrite(fd, "tail", 4, size - 4) == 4;
    return fd >= 0 && ::close(fd) == 0 && written;
}

void report(const char *what, const std::string &original, const std::string &copy)
{
    struct stat from;
    struct stat to;
    if (::stat(original.c_str(), &from) != 0)
        return;
    const bool copied = ::stat(copy.c_str(), &to) == 0;
    std::printf("%-8s original %lld bytes (%lld on disk), copy %lld bytes (%lld on disk)\n", what,
                (long long)from.st_size, (long long)from.st_blocks * 512, copied ? (long long)to.st_size : -1LL,
                copied ? (long long)to.st_blocks * 512 : -1LL);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int sources = argc > 1 ? std::atoi(argv[1]) : 5000;
    const long long large = argc > 2 ? std::atoll(argv[2]) : 0;
    const long long sparse = argc > 3 ? std::atoll(argv[3]) : 0;
    const bool growing = argc > 4 && std::atoi(argv[4]) != 0;
    QTemporaryDir work;
    const QString original = work.filePath(QStringLiteral("original"));
    std::filesystem::copy(SAMPLE_PROJECTS_DIR "/sample", original.toStdString(),
                          std::filesystem::copy_options::recursive);
    const std::string source = QFile::encodeName(original).toStdString() + "/Source/";
    if (!writeSources(original, sources) || (large > 0 && !writeLarge(source + "large.bin", large))
        || (sparse > 0 && !writeSparse(source + "sparse.img", sparse))
        || (growing && !writeLarge(source + "grow.log", 1))) {
        std::fprintf(stderr, "cannot write the project in %s\n", qPrintable(original));
        return 1;
    }
    PXProject project;
    if (!project.load(original + QStringLiteral("/sample.tnx"))) {
        std::fprintf(stderr, "cannot open the project\n");
        return 1;
    }
    std::atomic<bool> copying{true};
    std::atomic<long long> appended{0};
    std::thread appender;
    if (growing) {
        appender = std::thread([&] {
            const int fd = ::open((source + "grow.log").c_str(), O_WRONLY | O_APPEND);
            const std::string block(1 << 20, 'g');
            while (fd >= 0 && copying && appended < mostAppended
                   && ::write(fd, block.data(), block.size()) == ssize_t(block.size()))
                appended += block.size();
            ::close(fd);
        });
    }
    const QString copy = work.filePath(QStringLiteral("copy"));
    QElapsedTimer timer;
    timer.start();
    const bool saved = ProjectCopy::saveAs(&project, copy + QStringLiteral("/copy.tnx"));
    const qint64 elapsed = timer.elapsed();
    copying = false;
    if (appender.joinable())
        appender.join();
    std::printf("Save As of %d sources%s: %s in %lld ms\n", sources,
                large || sparse || growing ? " and large files" : "", saved ? "copied" : "FAILED", (long long)elapsed);
    const std::string copied = QFile::encodeName(copy).toStdString() + "/Source/";
    report("large", source + "large.bin", copied + "large.bin");
    report("sparse", source + "sparse.img", copied + "sparse.img");
    if (growing) {
        report("growing", source + "grow.log", copied + "grow.log");
        std::printf("growing  %lld bytes appended while the command ran\n", appended.load());
    }
    return saved ? 0 : 1;
}
