// Runs a fuzzer's input function once on each file of the folders and files named
// on the command line, as libFuzzer does when it is given files: every build reads
// the corpus, the inputs that once failed among it, again without Clang, under
// the sanitizers in theirs.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

QStringList inputFiles(int argc, char **argv)
{
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString named = QString::fromLocal8Bit(argv[i]);
        if (!QFileInfo(named).isDir()) {
            files << named;
            continue;
        }
        const QDir folder(named);
        for (const QString &file : folder.entryList(QDir::Files, QDir::Name))
            files << folder.filePath(file);
    }
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList files = inputFiles(argc, argv);
    LLVMFuzzerInitialize(&argc, &argv);
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        std::printf("%s\n", qPrintable(path));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
    std::printf("%d inputs read\n", int(files.size()));
    return files.isEmpty() ? 1 : 0;
}
