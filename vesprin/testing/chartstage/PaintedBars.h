#pragma once

#include <QPaintDevice>
#include <QRect>
#include <QVector>

#include <memory>

class QPaintEngine;

// A paint device that keeps, instead of pixels, the event bars painted on it: every
// rectangle filled with a bar's brush (a gradient laid over each shape, or a bar's flat
// colour), in device pixels. Everything else painted is dropped.
class PaintedBars : public QPaintDevice
{
public:
    explicit PaintedBars(const QSize& size);
    ~PaintedBars() override;

    QPaintEngine* paintEngine() const override;
    const QVector<QRect>& bars() const;
    void clear();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize size;
    std::unique_ptr<Engine> engine;
};
