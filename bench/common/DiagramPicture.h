#pragma once

#include <QPainter>
#include <QSize>
#include <QString>

class QGraphicsScene;

// What the diagram picture programs share.
namespace DiagramPicture {

// Copies the bundled sample project into the folder; false when any file failed.
bool copySample(const QString &folder);

// Writes a picture of the scene in a window as a diagram page shows it: the
// scale tool bar above, the slider at zoom, centred on the scene's items.
bool write(QGraphicsScene *scene, const QString &title, QPainter::RenderHints hints, const QSize &size, int zoom,
           const QString &path);

} // namespace DiagramPicture
