// Writes pictures of the find bars into the folder given as the only argument
// (run under a display, e.g. Xvfb, by scripts/screenshots.sh):
//   korvel-find-bar.png         the find and replace bars over a C source page,
//                               a match of the term selected
//   korvel-project-search.png   the project-wide search bar and its hit tree on
//                               the sample project, the first hit opened
#include "KorvelMain.h"
#include "workbench/MainWindow.h"
#include "SampleDesigner.h"
#include "editor/widgets/Find.h"
#include "editor/widgets/FindOverProject.h"
#include "editor/widgets/FindResult.h"
#include "editor/widgets/FlowChart.h"
#include "editor/widgets/ReplaceWidget.h"
#include "project/PXProject.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

Find *findBarOf(MainWindow &window)
{
    return dynamic_cast<Find *>(window.findBars());
}

void showFindBar(MainWindow &window)
{
    const QString path = window.project()->projectDirectory() + QStringLiteral("/Source/Board/controller.c");
    if (!window.openFile(path)) {
        std::fprintf(stderr, "korvel_find_screenshots: no source page for %s\n", qPrintable(path));
        QApplication::exit(1);
        return;
    }
    Find *find = findBarOf(window);
    window.action(MainWindow::FindReplace)->trigger();
    find->termCombo->setEditText(QStringLiteral("value"));
    static_cast<ReplaceWidget *>(find->replaceBar())->replaceCombo->setEditText(QStringLiteral("level"));
    find->wholeWordCheck->setChecked(true);
    find->wrapCheck->setChecked(true);
    window.action(MainWindow::FindNext)->trigger();
    window.activateWindow();
}

void searchProject(MainWindow &window)
{
    Find *find = findBarOf(window);
    window.action(MainWindow::ProjectSearch)->trigger();
    find->termCombo->setEditText(QStringLiteral("arguments"));
    static_cast<FindOverProject *>(find->projectBar())->searchButton->click();
}

void openFirstHit(MainWindow &window)
{
    Find *find = findBarOf(window);
    auto *pane = static_cast<FindResult *>(find->resultPane());
    if (!pane->tree()) {
        std::fprintf(stderr, "korvel_find_screenshots: the project search found nothing\n");
        QApplication::exit(1);
        return;
    }
    pane->tree()->expandAll();
    pane->stepResult(true);
}

} // namespace

int main(int argc, char **argv)
{
    return runOnSample(argc, argv, [](MainWindow &window, const QString &folder) {
        if (!findBarOf(window)) {
            std::fprintf(stderr, "korvel_find_screenshots: the window has no find bars\n");
            QTimer::singleShot(0, [] { QApplication::exit(1); });
            return;
        }
        // The find bar's row wants about 880 pixels beside the Files dock.
        window.resize(1320, 760);
        auto saved = std::make_shared<bool>(true);
        QTimer::singleShot(300, &window, [&window] { showFindBar(window); });
        QTimer::singleShot(900, &window, [&window, folder, saved] {
            *saved = savePicture(window, folder, "korvel-find-bar.png") && *saved;
            searchProject(window);
        });
        QTimer::singleShot(1500, &window, [&window] { openFirstHit(window); });
        QTimer::singleShot(2100, &window, [&window, folder, saved] {
            *saved = savePicture(window, folder, "korvel-project-search.png") && *saved;
            QApplication::exit(*saved ? 0 : 1);
        });
    });
}
