#include "project/scenes/HairlineRaster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Each channel of x times a / 256.
inline quint32 multiply256(quint32 x, uint a)
{
    const quint32 redBlue = (((x & 0xff00ff) * a) >> 8) & 0xff00ff;
    const quint32 alphaGreen = ((x >> 8) & 0xff00ff) * a & 0xff00ff00;
    return alphaGreen | redBlue;
}

// Across a line in 16.16 fixed point, this many pixels above zero so that it stays positive.
constexpr int acrossOffset = 2;

// One line's walk through the image along its longer ("major") axis.
struct Walk
{
    uchar *bits;
    qsizetype majorStep;
    qsizetype minorStep;
    int minorSize;
    // The colour at each coverage from 0 to 256, premultiplied.
    const quint32 *shades;

    quint32 *pixel(int major, int minor) const
    {
        return reinterpret_cast<quint32 *>(bits + major * majorStep + minor * minorStep);
    }
    void blend(int major, int minor, uint coverage) const
    {
        if (minor < 0 || minor >= minorSize)
            return;
        quint32 *at = pixel(major, minor);
        *at = shades[coverage] + multiply256(*at, 256 - coverage);
    }
    // The step at major, which the line crosses at across: its weight (the share of
    // the step that the line covers, out of 256) goes to the two nearest pixels.
    void antialiasedStep(int major, qint64 across, uint weight) const
    {
        const int minor = int(across >> 16) - acrossOffset;
        const uint below = uint(across >> 8) & 0xff;
        blend(major, minor, ((256 - below) * weight) >> 8);
        blend(major, minor + 1, (below * weight) >> 8);
    }
    // The step at major in the full colour, on the pixel nearest to the line.
    void plainStep(int major, qint64 across, uint weight) const
    {
        const int minor = int((across + 0x8000) >> 16) - acrossOffset;
        if (weight >= 128 && minor >= 0 && minor < minorSize)
            *pixel(major, minor) = shades[256];
    }
    void step(bool antialiased, int major, qint64 across, uint weight) const
    {
        if (antialiased)
            antialiasedStep(major, across, weight);
        else
            plainStep(major, across, weight);
    }
};

} // namespace

HairlineRaster::HairlineRaster(QImage *image, const QColor &colour, bool antialiased)
    : m_bits(image->bits())
    , m_bytesPerLine(image->bytesPerLine())
    , m_width(image->width())
    , m_height(image->height())
    , m_antialiased(antialiased)
{
    Q_ASSERT(image->format() == QImage::Format_ARGB32_Premultiplied);
    const quint32 opaque = colour.rgb() | 0xff000000u;
    for (uint coverage = 0; coverage <= 256; ++coverage)
        m_shades[coverage] = multiply256(opaque, coverage);
}

void HairlineRaster::drawPolyline(const QPointF *points, int count)
{
    for (int i = 0; i + 1 < count; ++i)
        drawLine(points[i], points[i + 1], i == 0 ? End::Cap : End::Left, i + 2 == count ? End::Cap : End::Joined);
}

void HairlineRaster::drawLine(const QPointF &a, const QPointF &b, End aEnd, End bEnd)
{
    // Pixel centres at whole numbers, as the method counts them.
    double x0 = a.x() - 0.5, y0 = a.y() - 0.5, x1 = b.x() - 0.5, y1 = b.y() - 0.5;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    // Walked along the longer axis ("major"), from its lower end.
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(aEnd, bEnd);
    }
    const int majorSize = steep ? m_height : m_width;
    const int minorSize = steep ? m_width : m_height;
    const double gradient = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0.0;
    const double first = std::floor(x0 + 0.5);
    const double last = std::floor(x1 + 0.5);
    // The steps that lie in the image and come within a pixel of it across.
    double from = std::max(first, 0.0);
    double to = std::min(last, majorSize - 1.0);
    if (gradient != 0.0) {
        double enters = x0 + (-1.0 - y0) / gradient;
        double leaves = x0 + (minorSize - y0) / gradient;
        if (enters > leaves)
            std::swap(enters, leaves);
        from = std::max(from, std::floor(enters));
        to = std::min(to, std::ceil(leaves));
    } else if (y0 <= -1.0 || y0 >= minorSize) {
        return;
    }
    if (!(from <= to))
        return;

    const Walk walk{m_bits, steep ? m_bytesPerLine : qsizetype(sizeof(quint32)),
                    steep ? qsizetype(sizeof(quint32)) : m_bytesPerLine, minorSize, m_shades.data()};
    const auto acrossAt = [&](double major) { return qint64((y0 + gradient * (major - x0) + acrossOffset) * 65536.0); };
    const auto endWeight = [](End end, double share) -> uint {
        return end == End::Left ? 0 : end == End::Joined ? 256 : uint(qBound(0.0, share, 1.0) * 256);
    };

    int major = int(from);
    int stop = int(to);
    if (first == last) {
        if (aEnd != End::Left && bEnd != End::Left)
            walk.step(m_antialiased, major, acrossAt(major), endWeight(End::Cap, x1 - x0));
        return;
    }
    if (major == first)
        walk.step(m_antialiased, major, acrossAt(major), endWeight(aEnd, first + 0.5 - x0)), ++major;
    if (stop == last)
        walk.step(m_antialiased, stop, acrossAt(stop), endWeight(bEnd, x1 + 0.5 - last)), --stop;
    qint64 across = acrossAt(major);
    const auto increment = qint64(gradient * 65536.0);
    if (m_antialiased) {
        for (; major <= stop; ++major, across += increment)
            walk.antialiasedStep(major, across, 256);
    } else {
        for (; major <= stop; ++major, across += increment)
            walk.plainStep(major, across, 256);
    }
}
