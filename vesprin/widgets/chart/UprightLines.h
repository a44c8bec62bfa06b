#pragma once

#include <QLine>
#include <QRect>
#include <QVector>

class QColor;
class QPainter;

// Draws upright lines (both ends at the same x) in a colour with a pen one pixel wide.
// Where the painter is moved by whole pixels at most, they are filled as rectangles one
// pixel wide (lines given one after another in neighbouring columns over the same rows
// as one), which cover the pixels the stroke would, end points included, at a fraction
// of the cost; otherwise they are stroked.
void drawUprightLines(QPainter& painter, const QVector<QLine>& lines, const QColor& color);

// Draws the outline of a rectangle in a colour with a pen one pixel wide, which covers one
// pixel past its right and bottom edges. Where the painter is moved by whole pixels at
// most, the colour is opaque, the rectangle not empty and its left edge in the painted
// area, it is filled as four strips of the pixels the stroke would paint (a stroke cut at
// the left edge leaves other pixels); otherwise it is stroked.
void drawRectOutline(QPainter& painter, const QRect& rect, const QColor& color);

// Where the painter paints whole strokes, in its coordinates: strokes that reach past the
// edge of the painted area are cut there, which may move their pixels. Empty where the
// area is more than one rectangle or the painter more than moved.
QRect uncutArea(QPainter& painter);
