/*
 * Renders a type's SVG into a pixmap and draws that pixmap in its place. paint() tries the pixmap
 * of its last call, then cached() tries the shared cache, and only then is the SVG rendered.
 * load() sets the type, size and renderer that both depend on, so it comes before the first paint.
 */
#include "project/scenes/NodePicture.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace {

// The linear part of a transformation, without its translation.
QTransform linearPart(const QTransform &transform)
{
    return QTransform(transform.m11(), transform.m12(), transform.m21(), transform.m22(), 0, 0);
}

} // namespace

NodePicture::NodePicture()
    : m_renderer(std::make_unique<QSvgRenderer>())
{
}

NodePicture::~NodePicture() = default;

void NodePicture::load(const QString &type, const QString &path)
{
    m_type = type;
    m_renderer->load(path);
    const QSize size = m_renderer->defaultSize();
    m_rect = QRectF(-size.width() * 0.5, -size.height() * 0.5, size.width(), size.height());
    // Dropped because paint() compares only scale and selection, and would otherwise go on showing
    // the former type.
    m_picture = QPixmap();
}

void NodePicture::paint(QPainter *painter, bool selected)
{
    const QTransform world = painter->worldTransform();
    // Without the translation, moving the item or scrolling the view leaves the pixmap valid.
    const QTransform linear = linearPart(world);
    if (m_picture.isNull() || linear != m_transform || selected != m_selected) {
        m_picture = cached(linear, selected);
        m_transform = linear;
        m_selected = selected;
    }
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(world.map(m_rect.topLeft()), m_picture);
    painter->setWorldTransform(world);
}

QPixmap NodePicture::cached(const QTransform &linear, bool selected) const
{
    // For a type "host", not selected, at scale 2 the key is "host_n_2_0_0_2".
    const QString key = QStringLiteral("%1_%2_%3_%4_%5_%6")
                            .arg(m_type, QLatin1String(selected ? "s" : "n"), QString::number(linear.m11()),
                                 QString::number(linear.m12()), QString::number(linear.m21()),
                                 QString::number(linear.m22()));
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    const QRectF device = linear.mapRect(m_rect);
    // At least one pixel each way, since a painter cannot start on an empty pixmap.
    picture = QPixmap(qMax(1, qRound(device.width())), qMax(1, qRound(device.height())));
    picture.fill(Qt::transparent);
    QPainter onPicture(&picture);
    onPicture.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The rectangle's corner moves to the origin before scaling: a 40 by 30 picture at scale 2
    // fills 80 by 60 pixels from (0, 0).
    onPicture.setTransform(QTransform::fromTranslate(-m_rect.left(), -m_rect.top()) * linear);
    m_renderer->render(&onPicture, m_rect);
    if (selected) {
        QColor tint = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
        tint.setAlphaF(0.3);
        // SourceAtop tints only where the picture has painted, so the transparent surroundings
        // stay clear.
        onPicture.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        onPicture.fillRect(m_rect, tint);
    }
    onPicture.end();
    QPixmapCache::insert(key, picture);
    return picture;
}
