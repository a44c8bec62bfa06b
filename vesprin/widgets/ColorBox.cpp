/*
 * Shows a colour as a filled label and, on a click, asks the prompt for another and repaints.
 */
#include "widgets/ColorBox.h"

#include "widgets/ViewerPrompt.h"

#include <QPainter>

ColorBox::ColorBox(const QColor& color, ViewerPrompt& prompt, QWidget* parent)
    : QLabel(parent)
    , current(color)
    , prompt(prompt)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
    // The spaces give the label its size; paintEvent fills the area without drawing them.
    setText("         ");
}

// A cancelled colour dialog keeps the colour the box had.
void ColorBox::mousePressEvent(QMouseEvent*)
{
    const QColor chosen = prompt.color(parentWidget(), current, "Color Selection");
    if (chosen.isValid()) {
        current = chosen;
        update();
    }
}

void ColorBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(current));
}
