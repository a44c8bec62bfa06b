#pragma once

#include <QColor>
#include <QGLWidget>
#include <QPoint>

class QTimer;
class Rolvan;

// The OpenGL view of the vehicle: draws the model with the fixed-function pipeline in
// a centred square viewport, animates it every 40 ms, turns it with mouse drags and
// switches between two camera presets.
class GLWidget : public QGLWidget {
    Q_OBJECT
public:
    // Loads the model from the folder at once, so that a model that cannot be read is
    // reported before the window shows; throws the loader's text as a QString.
    explicit GLWidget(const QString &modelFolder, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    Rolvan *model() const { return m_model; }

    // The centred square that the picture fills in a view of the given size.
    static QRect squareViewport(int width, int height);

public slots:
    void leftCamera();
    void rightCamera();
    void on_newPacket(double angle, double distance, double time, double radius);

protected slots:
    void animate();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Rolvan *m_model;
    QTimer *m_animationTimer;
    QPoint m_lastMousePosition;
    QColor m_clearColour;
};
