/*
 * Grabs a diagram scene from a window made for one picture and dropped on return, and copies the
 * sample project to a folder.
 */
#include "DiagramPicture.h"

#include "workbench/FolderCopy.h"
#include "diagram/DiagramView.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QMainWindow>
#include <QSlider>
#include <QToolBar>

namespace DiagramPicture {

bool copySample(const QString &folder)
{
    return copyDirectory(QDir(QStringLiteral(SAMPLE_PROJECTS_DIR "/sample")), QDir(folder)).isEmpty();
}

bool write(QGraphicsScene *scene, const QString &title, QPainter::RenderHints hints, const QSize &size, int zoom,
           const QString &path)
{
    QMainWindow window;
    auto *view = new DiagramView;
    view->showScene(scene, hints);
    window.setCentralWidget(view);
    window.addToolBar(view->scaleToolBar());
    window.setWindowTitle(title);
    window.resize(size);
    window.show();
    // Set after show(), so that zoom and centre apply to the viewport as laid out; centring comes
    // second because the scroll position depends on the scale.
    view->zoomSlider()->setValue(zoom);
    view->centerOn(scene->itemsBoundingRect().center());
    QApplication::processEvents();
    return window.grab().save(path);
}

} // namespace DiagramPicture
