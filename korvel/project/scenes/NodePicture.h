#pragma once

#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>

class QPainter;
class QSvgRenderer;

// The SVG picture of a node item's type, centred on the item's origin. It is
// drawn unscaled at device resolution from the process's pixmap cache, where one
// rendering per type, zoom and selection is shared by all items of that type; a
// selected picture is tinted with the highlight colour.
class NodePicture
{
public:
    NodePicture();
    ~NodePicture();
    NodePicture(const NodePicture &) = delete;
    NodePicture &operator=(const NodePicture &) = delete;

    // Loads the picture file of the type; a missing or broken file leaves nothing to draw.
    void load(const QString &type, const QString &path);
    // The picture's default size centred on the origin; empty before a load.
    QRectF rect() const { return m_rect; }
    // Draws the picture for the painter's world transformation.
    void paint(QPainter *painter, bool selected);

private:
    QPixmap cached(const QTransform &linear, bool selected) const;

    std::unique_ptr<QSvgRenderer> m_renderer;
    // The type names the renderings in the shared cache.
    QString m_type;
    QRectF m_rect;
    // The picture of the last paint serves while neither the scale nor the selection changed.
    QPixmap m_picture;
    QTransform m_transform;
    bool m_selected = false;
};
