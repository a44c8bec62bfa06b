// Writes a picture of the source page into the folder given as the only
// argument (run under a display, e.g. Xvfb, by scripts/screenshots.sh):
//   korvel-source-page.png  the designer on the sample project with a C source
//                           page, coloured, whose line with a typo is marked
//                           as the first syntax error
#include "KorvelMain.h"
#include "MainWindow.h"
#include "editor/FlowDocument.h"
#include "editor/widgets/FlowChart.h"
#include "editor/widgets/FlowTextEdit.h"
#include "project/PXProject.h"
#include "project/PXSettings.h"
#include "SampleCopy.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Opens the controller's source, makes the typo and lets the parse mark it.
void showTypo(MainWindow &window)
{
    PXSettings::instance()->setShowError(true);
    const QString path = window.project()->projectDirectory() + QStringLiteral("/Source/Board/controller.c");
    auto *page = qobject_cast<FlowChart *>(window.openFile(path));
    if (!page) {
        std::fprintf(stderr, "korvel_editor_screenshots: no source page for %s\n", qPrintable(path));
        QApplication::exit(1);
        return;
    }
    FlowDocument *document = page->flowDocument();
    QTextCursor cursor = document->find(QStringLiteral("value + 1);"));
    cursor.insertText(QStringLiteral("value + 1));"));
    page->codeEditor()->setTextCursor(cursor);
    document->parse();
    window.activateWindow();
    page->codeEditor()->setFocus();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvel_editor_screenshots <output folder>\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QTemporaryDir copy;
    copyTree(QStringLiteral(SAMPLE_PROJECTS_DIR "/sample"), copy.filePath(QStringLiteral("sample")));
    QByteArray project = QFile::encodeName(copy.filePath(QStringLiteral("sample/sample.tnx")));
    char *designerArguments[] = {argv[0], project.data(), nullptr};
    int designerCount = 2;
    int failures = 0;
    const int status = korvelMain(designerCount, designerArguments, [&](MainWindow &window) {
        if (!window.project()) {
            std::fprintf(stderr, "korvel_editor_screenshots: the sample project did not open\n");
            QTimer::singleShot(0, [] { QApplication::exit(1); });
            return;
        }
        window.resize(1180, 760);
        QTimer::singleShot(300, &window, [&window] { showTypo(window); });
        QTimer::singleShot(900, &window, [&window, &failures, folder] {
            const QString file = folder + QStringLiteral("/korvel-source-page.png");
            if (!window.grab().save(file)) {
                std::fprintf(stderr, "korvel_editor_screenshots: cannot write %s\n", qPrintable(file));
                ++failures;
            }
            QApplication::exit(failures ? 1 : 0);
        });
    });
    return status;
}
