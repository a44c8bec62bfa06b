#pragma once

#include <QPointF>
#include <QRectF>
#include <QVector>

// Where the items go that the position file does not place: a few on a circle
// around the origin, of radius 100 while they fit on it and wider as they grow
// in number, many in rows. No two of them overlap, and when the items placed
// from the file stand in the way, the whole arrangement moves below those.
namespace DefaultPlaces {

// The positions of the items whose bounding rectangles (in their own
// coordinates) are given, in their order; occupied is the scene rectangle that
// the other items cover, null when there are none.
QVector<QPointF> arrange(const QVector<QRectF> &shapes, const QRectF &occupied);

} // namespace DefaultPlaces
