/*
 * Draws the model with OpenGL and passes it what comes from outside: packets set its data, mouse
 * drags turn it and the camera slots pick a preset. None of these handlers asks for a repaint; the
 * timer does, drawing the model and then stepping it. The timer starts in initializeGL(), so the
 * animation waits for the OpenGL context.
 */
#include "widgets/glwidget.h"

#include "model/rolvan.h"

#include <QMouseEvent>
#include <QTimer>

namespace {

constexpr int animationIntervalMs = 40;
constexpr double dragDegreesPerPixel = 0.5;

// Cuts toward zero: 10 pixels give 5, -3 give -1 and a single pixel gives 0.
int dragDisplacement(int pixels)
{
    return int(pixels * dragDegreesPerPixel);
}

} // namespace

GLWidget::GLWidget(const QString &modelFolder, QWidget *parent)
    : QGLWidget(QGLFormat(QGL::SampleBuffers), parent)
    , m_model(new Rolvan(this, modelFolder))
    , m_animationTimer(new QTimer(this))
    , m_clearColour(QColor::fromCmykF(0.39, 0.39, 0.0, 0.0, 1.0))
{
    connect(m_animationTimer, &QTimer::timeout, this, &GLWidget::animate);
}

QSize GLWidget::sizeHint() const
{
    return QSize(700, 700);
}

QSize GLWidget::minimumSizeHint() const
{
    return QSize(50, 50);
}

QRect GLWidget::squareViewport(int width, int height)
{
    const int side = qMin(width, height);
    return QRect((width - side) / 2, (height - side) / 2, side, side);
}

void GLWidget::leftCamera()
{
    m_model->camera(0);
}

void GLWidget::rightCamera()
{
    m_model->camera(1);
}

void GLWidget::on_newPacket(double angle, double distance, double time, double radius)
{
    m_model->setData(angle, distance, time, radius);
}

void GLWidget::animate()
{
    updateGL();
    m_model->step();
}

void GLWidget::initializeGL()
{
    qglClearColor(m_clearColour.darker(200));
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_MULTISAMPLE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat lightPosition[4] = {0.5f, 5.0f, 7.0f, 1.0f};
    // OpenGL transforms the position by the current matrix, here the identity, so the light stays
    // fixed to the viewer when the model turns.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    m_animationTimer->start(animationIntervalMs);
}

void GLWidget::resizeGL(int width, int height)
{
    const QRect viewport = squareViewport(width, height);
    glViewport(viewport.x(), viewport.y(), viewport.width(), viewport.height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Width and height of the frustum are equal, which keeps proportions only because the viewport
    // is square.
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
}

void GLWidget::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_model->draw();
}

void GLWidget::mousePressEvent(QMouseEvent *event)
{
    m_lastMousePosition = event->pos();
}

void GLWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int dx = event->x() - m_lastMousePosition.x();
    const int dy = event->y() - m_lastMousePosition.y();
    // Tested first, so the left button wins when both are held.
    if (event->buttons() & Qt::LeftButton) {
        m_model->setXDispRotation(dragDisplacement(dy));
        m_model->setYDispRotation(dragDisplacement(dx));
    } else if (event->buttons() & Qt::RightButton) {
        m_model->setXDispRotation(dragDisplacement(dy));
        m_model->setZDispRotation(dragDisplacement(dx));
    }
    m_lastMousePosition = event->pos();
}
