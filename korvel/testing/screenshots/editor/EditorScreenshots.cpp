// Writes a picture of the source page into the folder given as the only
// argument (run under a display, e.g. Xvfb, by scripts/screenshots.sh):
//   korvel-source-page.png  the designer on the sample project with a C source
//                           page, coloured, whose line with a typo is marked
//                           as the first syntax error
#include "KorvelMain.h"
#include "workbench/MainWindow.h"
#include "editor/FlowDocument.h"
#include "editor/widgets/FlowChart.h"
#include "editor/widgets/FlowTextEdit.h"
#include "project/PXProject.h"
#include "project/PXSettings.h"
#include "SampleDesigner.h"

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
    return runOnSample(argc, argv, [](MainWindow &window, const QString &folder) {
        window.resize(1180, 760);
        QTimer::singleShot(300, &window, [&window] { showTypo(window); });
        QTimer::singleShot(900, &window, [&window, folder] {
            QApplication::exit(savePicture(window, folder, "korvel-source-page.png") ? 0 : 1);
        });
    });
}
