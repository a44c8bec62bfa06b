/*
 * Records the bar rectangles painted on a device that has no pixels. QPainter hands its state
 * changes and shapes to the Engine, which remembers the latest brush and transform and keeps a
 * rectangle only when the brush is one used for bars. The list grows over successive paintings
 * until clear empties it.
 */
#include "chartstage/PaintedBars.h"

#include <QPaintEngine>
#include <QTransform>

namespace {

// The flat colours of the bars of task switches and of the other events.
bool isBarBrush(const QBrush& brush)
{
    if (const QGradient* gradient = brush.gradient())
        return gradient->coordinateMode() == QGradient::ObjectMode;
    // The mask drops the alpha byte, so a bar colour is recognised at any opacity.
    const QRgb color = brush.color().rgb() & 0xFFFFFF;
    return brush.style() == Qt::SolidPattern && (color == 0x80FF80 || color == 0xFF8080);
}

} // namespace

// Takes every painter feature, so that the painter hands over rectangles as drawn.
class PaintedBars::Engine : public QPaintEngine
{
public:
    Engine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        // The painter reports only what changed, so the transform and the brush are kept for the
        // rectangles that follow.
        if (state.state() & QPaintEngine::DirtyTransform)
            transform = state.transform();
        if (state.state() & QPaintEngine::DirtyBrush)
            brush = state.brush();
    }

    void drawRects(const QRect* rects, int count) override
    {
        if (!isBarBrush(brush))
            return;
        // Only the corner is mapped and the size stays as drawn: under a translation by (100, 20),
        // a rectangle at (5, 10) is recorded at (105, 30).
        for (int i = 0; i < count; ++i)
            bars.append(QRect(transform.map(rects[i].topLeft()), rects[i].size()));
    }

    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // Rounds to whole pixels and goes through the integer overload, so the brush test and
            // the mapping are done in one place.
            const QRect rect = rects[i].toRect();
            drawRects(&rect, 1);
        }
    }

    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}

    QVector<QRect> bars;

private:
    QTransform transform;
    QBrush brush;
};

PaintedBars::PaintedBars(const QSize& size)
    : size(size)
    , engine(new Engine)
{
}

// Defined here because unique_ptr needs the complete Engine type to delete it.
PaintedBars::~PaintedBars() = default;

QPaintEngine* PaintedBars::paintEngine() const
{
    return engine.get();
}

const QVector<QRect>& PaintedBars::bars() const
{
    // The reference follows later painting and clear, so a caller that needs a snapshot must copy
    // it.
    return engine->bars;
}

void PaintedBars::clear()
{
    engine->bars.clear();
}

int PaintedBars::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return size.width();
    case PdmHeight: return size.height();
    // Agrees with the 96 dpi reported below: 960 pixels are ten inches, or 254 mm.
    case PdmWidthMM: return size.width() * 254 / 960;
    case PdmHeightMM: return size.height() * 254 / 960;
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}
