#pragma once

#include <QSlider>

// The steering control: 0 to 50, straight ahead at 25; a double click re-centres it.
class WheelSlider : public QSlider {
    Q_OBJECT
public:
    static constexpr int centre = 25;

    explicit WheelSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
