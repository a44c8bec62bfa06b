#pragma once

#include "model/renderobject.h"

// The vehicle: a body with its pendulum (group "static") leaning with the received
// angle, and a wheel (group "wheel") rolling with the distance travelled.
class Rolvan : public RenderObject {
    Q_OBJECT
public:
    // Loads rolvan.obj and rolvan.mtl from the model folder (empty: the working
    // folder); throws the loader's text as a QString when that fails.
    Rolvan(QObject *parent, const QString &modelFolder);

    void draw() override;
    void step() override;
    void camera(int preset) override;

    float wheelAngle() const { return m_wheelAngle; }
    float xRotation() const { return m_xRotation; }
    float yRotation() const { return m_yRotation; }
    float zRotation() const { return m_zRotation; }
    qint32 time() const { return m_time; }
    float distance() const { return m_distance; }
    float angle() const { return m_angle; }
    float radius() const { return m_radius; }

public slots:
    void setXDispRotation(int disp) override;
    void setYDispRotation(int disp) override;
    void setZDispRotation(int disp) override;
    // A state from the peer; a state with a value that is not finite is ignored.
    void setData(double angle, double distance, double time, double radius);

private:
    void checkDrawnGroups() const;

    float m_wheelAngle = 0;
    float m_xRotation = 0;
    float m_yRotation = 0;
    float m_zRotation = 0;
    qint32 m_time = 0;
    float m_distance = 0;
    float m_previousDistance = 0;
    float m_angle = 0;
    float m_radius = 0;
};

// The angle brought into [0, 360] degrees (720 gives 360); a value that is not
// finite gives 0.
float normalizedAngle(double degrees);
