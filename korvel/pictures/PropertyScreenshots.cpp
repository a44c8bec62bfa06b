// Writes the pictures of the Properties dock and the node configuration dialog,
// opened on a copy of the bundled sample project, into the folder given:
//
//   korvel_properties_screenshots <folder>
//
// Meant to run under a virtual X server with a fresh home folder (scripts/screenshots.sh).
#include "KorvelMain.h"
#include "MainWindow.h"
#include "pictures/PropertyPictures.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvel_properties_screenshots <folder>\n");
        return 1;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The pictures never change the staged sample: they work on a copy.
    QTemporaryDir scratch;
    copyTree(QStringLiteral(SAMPLE_PROJECTS_DIR "/sample"), scratch.filePath(QStringLiteral("sample")));
    QByteArray project = QFile::encodeName(scratch.filePath(QStringLiteral("sample/sample.tnx")));
    char *designerArguments[] = {argv[0], project.data(), nullptr};
    int designerCount = 2;
    return korvelMain(designerCount, designerArguments, [&folder](MainWindow &window) {
        window.resize(1180, 760);
        QTimer::singleShot(0, &window, [&window, &folder] {
            if (!window.project()) {
                std::fprintf(stderr, "the sample project did not open\n");
                QApplication::exit(1);
                return;
            }
            QApplication::exit(takePropertyPictures(window, folder) ? 1 : 0);
        });
    });
}
