#pragma once

#include <QMap>
#include <QMatrix4x4>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QVector3D>
#include <QVector4D>

// One mesh: a run of triangles in the shared index array, drawn in one material.
struct Mesh {
    QString name;
    qint32 firstIndex = 0;
    qint32 indexCount = 0;
    QString materialName;
};

// Meshes drawn together under one transform.
struct MeshGroup {
    QMatrix4x4 transform;
    QStringList meshNames;
};

struct Material {
    quint16 illumination = 0;
    QVector4D diffuse;
    QVector4D ambient;
    QVector4D transmissionFilter;
};

// A 3-D model drawn with OpenGL vertex and normal arrays from the tables the model
// loader fills: entry i of the normals belongs to entry i of the positions, and the
// indices name triangles of those entries.
class RenderObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void draw() = 0;
    virtual void step() {}
    virtual void camera(int preset) = 0;

    QMap<QString, QSharedPointer<Material>> materials;
    QMap<QString, QSharedPointer<Mesh>> meshes;
    QMap<QString, QSharedPointer<MeshGroup>> groups;
    QVector<QVector3D> positions;
    QVector<QVector3D> normals;
    QVector<quint16> indices;

public slots:
    virtual void setXDispRotation(int disp) = 0;
    virtual void setYDispRotation(int disp) = 0;
    virtual void setZDispRotation(int disp) = 0;

protected:
    // Draws the meshes of one group under its transform; the vertex and normal arrays
    // must point at the positions and normals.
    void drawGroup(const QString &name);
};
