#include "KorvelMain.h"

#include "workbench/MainWindow.h"
#include "build/BuildProcess.h"
#include "build/RunningBuildGroups.h"
#include "diagram/ApplicationDiagram.h"
#include "diagram/TopologyDiagram.h"
#include "workbench/OfficeStyle.h"
#include "dialog/DialogPrompt.h"
#include "editor/widgets/Find.h"
#include "editor/widgets/FlowChart.h"
#include "editor/widgets/SourceTextLayout.h"
#include "view/DockViews.h"
#include "view/Properties/PropertyListView.h"

#include "writes/FileSizeLimit.h"
#include "writes/OpenFileLimit.h"
#include "writes/TemporaryFiles.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

namespace {

// Installs the program's prompt for as long as it lives.
class InstalledPrompt
{
public:
    InstalledPrompt() { PXPrompt::install(&m_prompt); }
    ~InstalledPrompt() { PXPrompt::install(nullptr); }

private:
    DialogPrompt m_prompt;
};

} // namespace

void plugInLayers(MainWindow &window)
{
    // Dock views (dock()->setWidget), the source page (setPageFactory), the
    // diagram pages (setDiagramPageFactories) and the find bars (installFindBars).
    for (const QString &suffix : MainWindow::sourceSuffixes())
        window.setPageFactory(suffix, FlowChart::create);
    installDockViews(window);
    PropertyListView::install(&window);
    window.setDiagramPageFactories(TopologyDiagram::create, ApplicationDiagram::create);
    Find::install(&window);
}

int korvelMain(int argc, char **argv, const std::function<void(MainWindow &)> &whenShown)
{
    reportWritesPastFileSizeLimit();
    allowOpenFilesUpToHardLimit();
    // Before Qt starts threads of its own: the saves run on this one.
    removeTemporaryFilesOnSignals();
    // A build ends with its designer.
    runningBuildGroups::endOnEndingSignals(BuildProcess::graceMilliseconds);
    SourceTextLayout::keepFreedMemory();
    QIcon icon;
    // The style comes before the application, which takes it over.
    QApplication::setStyle(new OfficeStyle);
    QApplication application(argc, argv);
    MainWindow::initResources();
    icon.addPixmap(QPixmap(QStringLiteral(":/interface/images/Tarnix.svg")), QIcon::Normal, QIcon::Off);
    QApplication::setWindowIcon(icon);
    InstalledPrompt prompt;

    MainWindow window;
    plugInLayers(window);
    window.openStartupProject();
    window.show();
    if (whenShown)
        whenShown(window);
    return QApplication::exec();
}
