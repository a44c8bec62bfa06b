/*
 * Sets up a black slider that starts at its centre and returns there on a double click.
 */
#include "widgets/wheelslider.h"

WheelSlider::WheelSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
    setRange(0, 2 * centre);
    setSingleStep(1);
    setPageStep(10);
    setTickInterval(10);
    setValue(centre);
    setTickPosition(QSlider::TicksBothSides);
    setMinimumWidth(50);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Active, QPalette::Window, Qt::black);
    black.setColor(QPalette::Inactive, QPalette::Window, Qt::black);
    setPalette(black);
}

void WheelSlider::mouseDoubleClickEvent(QMouseEvent *)
{
    // QSlider emits valueChanged only on a change, so a double click at the centre sends no
    // steering value.
    setValue(centre);
}
