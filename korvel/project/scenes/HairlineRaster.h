#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

#include <array>

// Lines one pixel wide in one opaque colour, written straight into the memory
// of an image of premultiplied ARGB32. Antialiased by Xiaolin Wu's method, each
// step along a line's longer axis shares the colour between the two pixels
// nearest to the line; otherwise the nearest pixel takes it all. Thousands of
// long lines go several times quicker so than through a painter, and look the
// same. Points are in the image's pixels, whose centres lie at half pixels as a
// painter's do; what lies outside the image is left out.
class HairlineRaster
{
public:
    // The image must stay alive, in that format, while lines are drawn.
    HairlineRaster(QImage *image, const QColor &colour, bool antialiased);

    // The lines between consecutive points, joined without a seam: a step shared
    // by two lines is drawn once.
    void drawPolyline(const QPointF *points, int count);

private:
    // How a line treats the step at one of its ends.
    enum class End {
        Cap,    // only the part of the step that the line reaches
        Joined, // the whole step: the next line goes on from there
        Left    // nothing: the previous line drew it
    };
    void drawLine(const QPointF &a, const QPointF &b, End aEnd, End bEnd);

    uchar *m_bits;
    qsizetype m_bytesPerLine;
    int m_width;
    int m_height;
    bool m_antialiased;
    // The colour at each coverage from 0 to 256, premultiplied.
    std::array<quint32, 257> m_shades;
};
