#include "model/rolvan.h"

#include "model/modelloader.h"

#include <qopengl.h>

#include <cmath>
#include <limits>

namespace {

constexpr double degreesPerRadian = 180 / 3.1415926;
const QString wheelGroup = QStringLiteral("wheel");
const QString staticGroup = QStringLiteral("static");

// The x and y rotations of the camera presets.
constexpr float presetRotations[2][2] = {{0, 150}, {0, 40}};

// A wheel turn reduced to less than a few whole turns, so that it fits an integer;
// whole turns do not change where the wheel stands.
long double withoutWholeTurns(long double degrees)
{
    constexpr long double limit = 360.0L * 1000;
    return std::fabs(degrees) < limit ? degrees : std::fmod(degrees, 360.0L);
}

} // namespace

float normalizedAngle(double degrees)
{
    float angle = float(degrees);
    if (!std::isfinite(angle))
        return 0;
    if (angle < 0) {
        angle = std::fmod(angle, 360.0f);
        if (angle < 0)
            angle += 360.0f;
    }
    if (angle > 360.0f) {
        angle = std::fmod(angle, 360.0f);
        if (angle == 0.0f)
            angle = 360.0f;
    }
    return angle + 0.0f; // no negative zero
}

Rolvan::Rolvan(QObject *parent, const QString &modelFolder)
    : RenderObject(parent)
{
    ModelLoader().loadModel(this, modelFolder, QStringLiteral("rolvan"));
    checkDrawnGroups();
    camera(0);
}

// Once the model has groups, both drawn groups must be there, and every mesh they
// name must be there with a defined material.
void Rolvan::checkDrawnGroups() const
{
    if (groups.isEmpty())
        return;
    for (const QString &name : {wheelGroup, staticGroup}) {
        const QSharedPointer<MeshGroup> group = groups.value(name);
        if (!group)
            throw QStringLiteral("The model has no group \"%1\".").arg(name);
        for (const QString &meshName : group->meshNames) {
            const QSharedPointer<Mesh> mesh = meshes.value(meshName);
            if (!mesh)
                throw QStringLiteral("The model has no mesh \"%1\".").arg(meshName);
            if (!materials.contains(mesh->materialName))
                throw QStringLiteral("The model has no material \"%1\" for the mesh \"%2\".")
                    .arg(mesh->materialName, meshName);
        }
    }
}

void Rolvan::camera(int preset)
{
    if (preset != 0 && preset != 1)
        return;
    m_xRotation = presetRotations[preset][0];
    m_yRotation = presetRotations[preset][1];
}

void Rolvan::setXDispRotation(int disp)
{
    if (disp != 0)
        m_xRotation += normalizedAngle(disp);
}

void Rolvan::setYDispRotation(int disp)
{
    if (disp != 0)
        m_yRotation += normalizedAngle(disp);
}

void Rolvan::setZDispRotation(int disp)
{
    if (disp != 0)
        m_zRotation += 25 - normalizedAngle(disp);
}

void Rolvan::setData(double angle, double distance, double time, double radius)
{
    if (!std::isfinite(angle) || !std::isfinite(distance) || !std::isfinite(time)
        || !std::isfinite(radius))
        return;
    m_angle = normalizedAngle(angle);
    m_distance = float(distance);
    m_radius = float(radius);
    m_time = qint32(qBound<double>(std::numeric_limits<qint32>::min(), std::trunc(time),
                                   std::numeric_limits<qint32>::max()));
}

// Rolls the wheel by the distance covered since the last step. Without a wheel
// radius (before the first state) the wheel does not turn.
void Rolvan::step()
{
    if (groups.isEmpty())
        return;
    if (m_radius != 0.0f && std::isfinite(m_radius)) {
        const long double turn = (static_cast<long double>(m_distance) - m_previousDistance)
                                     / m_radius * degreesPerRadian
                                 + m_wheelAngle;
        const float angle = float(withoutWholeTurns(turn));
        if (std::isfinite(angle))
            m_wheelAngle = normalizedAngle(std::trunc(angle));
    }
    QMatrix4x4 transform;
    transform.rotate(-m_wheelAngle, 0, 0, 1);
    groups[wheelGroup]->transform = transform;
    m_previousDistance = m_distance;
}

void Rolvan::draw()
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.constData());
    glNormalPointer(GL_FLOAT, 0, normals.constData());

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, -2, -15);
    glRotatef(m_xRotation, 1, 0, 0);
    glRotatef(m_yRotation, 0, 1, 0);
    if (!groups.isEmpty())
        drawGroup(wheelGroup);
    glRotatef(m_zRotation + m_angle, 0, 0, 1);
    if (!groups.isEmpty())
        drawGroup(staticGroup);

    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
