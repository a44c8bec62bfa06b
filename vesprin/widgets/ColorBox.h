#pragma once

#include <QColor>
#include <QLabel>

class ViewerPrompt;

// A colour swatch of the settings dialog: it fills its whole area with its colour and
// lets the user choose another one with a click.
class ColorBox : public QLabel
{
    Q_OBJECT
public:
    ColorBox(const QColor& color, ViewerPrompt& prompt, QWidget* parent = nullptr);

    QColor color() const { return current; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor current;
    ViewerPrompt& prompt;
};
