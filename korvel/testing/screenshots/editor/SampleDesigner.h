#pragma once

#include "KorvelMain.h"
#include "testing/TreeCopy.h"
#include "workbench/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

// The frame of the source editor's picture programs: the designer run on a copy
// of the bundled sample project, so that what a picture does to it stays there.

// Writes the window's picture as <folder>/<name>; false, said on stderr, when it cannot.
inline bool savePicture(MainWindow &window, const QString &folder, const char *name)
{
    const QString file = folder + QLatin1Char('/') + QLatin1String(name);
    if (window.grab().save(file))
        return true;
    std::fprintf(stderr, "%s: cannot write %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(file));
    return false;
}

// Takes the output folder from the arguments, opens the sample's copy and calls
// shown with the window and the folder once the window is up with the project
// open; returns the program's exit status.
inline int runOnSample(int argc, char **argv, const std::function<void(MainWindow &, const QString &)> &shown)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QTemporaryDir copy;
    copyTree(QStringLiteral(SAMPLE_PROJECTS_DIR "/sample"), copy.filePath(QStringLiteral("sample")));
    QByteArray project = QFile::encodeName(copy.filePath(QStringLiteral("sample/sample.tnx")));
    char *designerArguments[] = {argv[0], project.data(), nullptr};
    int designerCount = 2;
    return korvelMain(designerCount, designerArguments, [&](MainWindow &window) {
        if (!window.project()) {
            std::fprintf(stderr, "%s: the sample project did not open\n", argv[0]);
            QTimer::singleShot(0, [] { QApplication::exit(1); });
            return;
        }
        shown(window, folder);
    });
}
