#pragma once

#include <QLine>
#include <QVector>

class QColor;
class QPainter;

// Draws upright lines (both ends at the same x) in a colour with a pen one pixel wide.
// Where the painter is moved by whole pixels at most, they are filled as rectangles one
// pixel wide, which cover the pixels the stroke would, end points included, at a fraction
// of the cost; otherwise they are stroked.
void drawUprightLines(QPainter& painter, const QVector<QLine>& lines, const QColor& color);
